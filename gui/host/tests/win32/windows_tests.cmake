# The tests that run as Windows programs: the system-independent core tests
# and the Win32 tests (process launch and quoting, output streams, pairing,
# detached capture and taskkill, config replace, APPDATA, the registry and
# the verified uninstall, the Desktop, the installer), in one program that the
# test command runs under Wine. GoogleTest comes from Debian's source package,
# built with the cross compiler.
set(QZ_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${QZ_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(QZ_WINDOWS_TESTS_DIR ${CMAKE_BINARY_DIR}/windows-tests)

# Core tests that need nothing of a particular system. The others stay with
# the native build: they drive POSIX processes, signals and the Python
# simulator, or a local nginx (the manifest fetch and the update download);
# their Windows counterparts are under win32/ (the HTTPS ones against the
# server tools/https_test_server.py, which the test command starts). The
# signature tests sign with the build machine's minisign, which Wine starts
# like a Windows program.
set(QZ_PORTABLE_CORE_TESTS
  core/updater/updater_base64_test.cpp
  core/updater/updater_manifest_test.cpp
  core/updater/updater_minisign_test.cpp
  core/updater/updater_release_comment_test.cpp
  core/updater/updater_semantic_version_test.cpp
  core/setup/boot_hide_watcher_test.cpp
  core/setup/data_file_json_test.cpp
  core/uninstall/uninstall_checks_test.cpp
  core/web/page_policy_test.cpp
  core/web/url_policy_test.cpp
  platform/https_gate_test.cpp
  platform/new_file_test.cpp
  platform/redirect_target_test.cpp)
file(GLOB QZ_WIN32_TESTS CONFIGURE_DEPENDS win32/*_test.cpp)

add_executable(qz_windows_tests ${QZ_PORTABLE_CORE_TESTS} ${QZ_WIN32_TESTS} win32/test_main.cpp)
# crypt32: the HTTPS tests add their test authority to the trusted roots.
target_link_libraries(qz_windows_tests PRIVATE qz_core qz_test_support gtest crypt32)
target_include_directories(qz_windows_tests PRIVATE win32)
qz_warnings(qz_windows_tests)
# The fixture tables shared with the page's tests, read through Wine's Z: drive.
target_compile_definitions(qz_windows_tests PRIVATE
  QZ_SETUP_EVIDENCE_CASES="Z:${CMAKE_SOURCE_DIR}/gui/tests/fixtures/setup-evidence-cases.json"
  QZ_DATA_FILE_TEXTS="Z:${CMAKE_SOURCE_DIR}/gui/tests/fixtures/data-file-texts.json")
set_target_properties(qz_windows_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QZ_WINDOWS_TESTS_DIR})

# The daemon stand-in, beside the tests that install it.
add_executable(qz-daemon-standin win32/tools/daemon_standin.cpp)
target_link_options(qz-daemon-standin PRIVATE -municode)
target_link_libraries(qz-daemon-standin PRIVATE shell32)
qz_warnings(qz-daemon-standin)
set_target_properties(qz-daemon-standin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QZ_WINDOWS_TESTS_DIR})
add_dependencies(qz_windows_tests qz-daemon-standin)

# The installer, built with makensis around these tests as its payload: the
# test program stands in for the program (quorvane-zevovevor.exe; its web
# engine cannot be built with MinGW) and the stand-in for the daemon. The
# installer tests install, update and uninstall it under Wine.
find_program(QZ_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(QZ_INSTALLER_PAYLOAD ${CMAKE_BINARY_DIR}/windows-installer/payload)
set(QZ_INSTALLER ${CMAKE_BINARY_DIR}/windows-installer/QuorvaneZevovevor-${PROJECT_VERSION}-setup.exe)
add_custom_command(OUTPUT ${QZ_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QZ_INSTALLER_PAYLOAD}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QZ_INSTALLER_PAYLOAD}/daemon
  COMMAND ${CMAKE_STRIP} -o ${QZ_INSTALLER_PAYLOAD}/quorvane-zevovevor.exe $<TARGET_FILE:qz_windows_tests>
  COMMAND ${CMAKE_STRIP} -o ${QZ_INSTALLER_PAYLOAD}/daemon/quorvane-daemon.exe $<TARGET_FILE:qz-daemon-standin>
  COMMAND ${CMAKE_COMMAND} -DMAKENSIS=${QZ_MAKENSIS} -DVERSION=${PROJECT_VERSION} -DPAYLOAD=${QZ_INSTALLER_PAYLOAD}
          -DOUTFILE=${QZ_INSTALLER} -DICON=${PROJECT_SOURCE_DIR}/gui/host/icons/icon.ico
          -P ${PROJECT_SOURCE_DIR}/gui/host/installer/build-installer.cmake
  DEPENDS qz_windows_tests qz-daemon-standin
          ${PROJECT_SOURCE_DIR}/gui/host/installer/quorvane-zevovevor.nsi
          ${PROJECT_SOURCE_DIR}/gui/host/installer/build-installer.cmake
  COMMENT "Building the Windows installer with makensis"
  VERBATIM)
add_custom_target(qz-windows-installer ALL DEPENDS ${QZ_INSTALLER})
target_compile_definitions(qz_windows_tests PRIVATE
  QZ_INSTALLER_PATH="Z:${QZ_INSTALLER}"
  QZ_PROJECT_VERSION="${PROJECT_VERSION}")

# The shell's tests, where a Qt built for Windows is given (scripts/test-windows.sh).
if(QZ_BUILD_SHELL)
  include(${CMAKE_CURRENT_LIST_DIR}/../shell/shell_tests.cmake)
endif()
