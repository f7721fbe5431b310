# The shell's own tests: the qz_shell_base library inside a real application
# object, on Qt's offscreen platform where no display is needed. They build for
# both systems; the Windows build adds the tests of win32/ (the tray, the
# balloon and its click, the single-instance hand-over between two processes,
# a real window shown and activated), which need a display and run on Qt's
# `windows` platform under Wine (scripts/test-windows.sh); the Linux build
# adds those of posix/ (the desktop notifications over D-Bus).
file(GLOB QZ_SHELL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
if(WIN32)
  file(GLOB QZ_SHELL_SYSTEM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/win32/*_test.cpp)
else()
  file(GLOB QZ_SHELL_SYSTEM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/posix/*_test.cpp)
endif()
list(APPEND QZ_SHELL_TESTS ${QZ_SHELL_SYSTEM_TESTS})
add_executable(qz_shell_tests ${QZ_SHELL_TESTS} ${CMAKE_CURRENT_LIST_DIR}/shell_test_main.cpp)
set_target_properties(qz_shell_tests PROPERTIES AUTOMOC ON)
qz_warnings(qz_shell_tests)
if(WIN32)
  # Beside the Windows tests and the daemon stand-in (the updater's installer
  # in these tests). The configuration is read through Wine's Z: drive.
  target_link_libraries(qz_shell_tests PRIVATE qz_shell_base qz_test_support gtest crypt32)
  set_target_properties(qz_shell_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QZ_WINDOWS_TESTS_DIR})
  add_dependencies(qz_shell_tests qz-daemon-standin)
  target_compile_definitions(qz_shell_tests PRIVATE
    QZ_SHELL_CONFIG_PATH="Z:${CMAKE_BINARY_DIR}/gui/host/shell-config.json")
else()
  target_link_libraries(qz_shell_tests PRIVATE qz_shell_base qz_test_support GTest::gtest)
  target_compile_definitions(qz_shell_tests PRIVATE
    QZ_SHELL_CONFIG_PATH="${CMAKE_BINARY_DIR}/gui/host/shell-config.json")
  gtest_discover_tests(qz_shell_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# The program opens libcurl on its first HTTPS request: linked, the library
# and the TLS, LDAP and SSH libraries it brings load and initialise before
# every start's first line. A build that links it again fails here.
if(NOT WIN32 AND TARGET quorvane-zevovevor-bin)
  find_program(QZ_READELF readelf REQUIRED)
  add_test(NAME ProgramStart.DoesNotLinkLibcurl
    COMMAND sh -c "\"$1\" -d \"$2\" | grep -q NEEDED && ! \"$1\" -d \"$2\" | grep -q 'NEEDED.*libcurl'"
      sh ${QZ_READELF} $<TARGET_FILE:quorvane-zevovevor-bin>)
endif()
