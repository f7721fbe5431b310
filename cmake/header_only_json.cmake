# nlohmann-json is header-only. A native build uses the installed package. A
# cross build cannot take it from the build machine's /usr/include as a
# whole (the system headers there would shadow the target's), so only the
# library's own folder is copied into the build tree and used from there.
find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(nlohmann_json 3 REQUIRED)
  endif()
  find_path(QZ_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT QZ_NLOHMANN_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install Debian's nlohmann-json3-dev")
  endif()
  set(QZ_JSON_STAGE ${CMAKE_BINARY_DIR}/third-party/include)
  file(COPY ${QZ_NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${QZ_JSON_STAGE})
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QZ_JSON_STAGE})
endif()
