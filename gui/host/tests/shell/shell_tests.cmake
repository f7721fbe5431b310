# The shell's own tests: the qz_shell library inside a real application
# object on Qt's offscreen platform (no display, no web engine started).
file(GLOB QZ_SHELL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
# The balloon delivery of notifications is Windows's; it is built here too so
# its logic runs on Linux (the program itself uses it on Windows only).
set(QZ_SHELL_TEST_EXTRA_SOURCES)
if(NOT WIN32)
  set(QZ_SHELL_TEST_EXTRA_SOURCES
    ${PROJECT_SOURCE_DIR}/gui/host/src/shell/tray_balloon_notifications.cpp
    ${PROJECT_SOURCE_DIR}/gui/host/src/shell/tray_balloon_notifications.h)
endif()
add_executable(qz_shell_tests ${QZ_SHELL_TESTS} ${CMAKE_CURRENT_LIST_DIR}/shell_test_main.cpp ${QZ_SHELL_TEST_EXTRA_SOURCES})
set_target_properties(qz_shell_tests PROPERTIES AUTOMOC ON)
target_link_libraries(qz_shell_tests PRIVATE qz_shell qz_test_support GTest::gtest)
target_compile_options(qz_shell_tests PRIVATE -Wall -Wextra)
target_compile_definitions(qz_shell_tests PRIVATE
  QZ_SHELL_CONFIG_PATH="${CMAKE_BINARY_DIR}/gui/host/shell-config.json")
gtest_discover_tests(qz_shell_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
