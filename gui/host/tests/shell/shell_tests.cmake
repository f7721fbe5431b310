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
qz_warnings(qz_shell_tests)
target_compile_definitions(qz_shell_tests PRIVATE
  QZ_SHELL_CONFIG_PATH="${CMAKE_BINARY_DIR}/gui/host/shell-config.json")
gtest_discover_tests(qz_shell_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The program opens libcurl on its first HTTPS request: linked, the library
# and the TLS, LDAP and SSH libraries it brings load and initialise before
# every start's first line. A build that links it again fails here.
if(NOT WIN32 AND TARGET quorvane-zevovevor-bin)
  find_program(QZ_READELF readelf REQUIRED)
  add_test(NAME ProgramStart.DoesNotLinkLibcurl
    COMMAND sh -c "\"$1\" -d \"$2\" | grep -q NEEDED && ! \"$1\" -d \"$2\" | grep -q 'NEEDED.*libcurl'"
      sh ${QZ_READELF} $<TARGET_FILE:quorvane-zevovevor-bin>)
endif()
