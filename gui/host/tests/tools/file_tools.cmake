# Helper programs of the file-command tests: a second writer of config.json
# and a file manager that records what it was asked to show.
add_executable(qz-config-churn ${CMAKE_CURRENT_LIST_DIR}/config_churn.cpp)
target_link_libraries(qz-config-churn PRIVATE qz_core)
qz_warnings(qz-config-churn)

find_package(Qt6 REQUIRED COMPONENTS DBus)
add_executable(qz-fake-file-manager ${CMAKE_CURRENT_LIST_DIR}/fake_file_manager.cpp)
target_link_libraries(qz-fake-file-manager PRIVATE Qt6::DBus)
qz_warnings(qz-fake-file-manager)

add_dependencies(qz_core_tests qz-config-churn qz-fake-file-manager)
target_compile_definitions(qz_core_tests PRIVATE
  QZ_CONFIG_CHURN_PATH="$<TARGET_FILE:qz-config-churn>"
  QZ_FAKE_FILE_MANAGER_PATH="$<TARGET_FILE:qz-fake-file-manager>")
