# The shell's own tests: the qz_shell library inside a real application
# object on Qt's offscreen platform (no display, no web engine started).
file(GLOB QZ_SHELL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
add_executable(qz_shell_tests ${QZ_SHELL_TESTS} ${CMAKE_CURRENT_LIST_DIR}/shell_test_main.cpp)
target_link_libraries(qz_shell_tests PRIVATE qz_shell qz_test_support GTest::gtest)
target_compile_options(qz_shell_tests PRIVATE -Wall -Wextra)
target_compile_definitions(qz_shell_tests PRIVATE
  QZ_SHELL_CONFIG_PATH="${CMAKE_BINARY_DIR}/gui/host/shell-config.json")
gtest_discover_tests(qz_shell_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
