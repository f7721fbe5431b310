# The desktop shell's web-engine part (Linux only): the window's web view, the
# page's scheme and host, and Qt Quick's drawing setting, which the web view
# draws through; the rest of the shell is qz_shell_base (shell_base.cmake).
find_package(Qt6 6.4 REQUIRED COMPONENTS Quick WebEngineCore WebEngineWidgets WebChannel)

# The shell as a library: the web-engine part over qz_shell_base. The
# program adds only its start-up (application.*, which builds everything in
# order, and main.cpp) and the compiled-in files.
qt_add_library(qz_shell STATIC ${QZ_SHELL_WEB_ENGINE_SOURCES})
set_target_properties(qz_shell PROPERTIES AUTOMOC ON)
target_link_libraries(qz_shell PUBLIC qz_shell_base
  Qt6::Quick Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel)
qz_warnings(qz_shell)

qt_add_executable(quorvane-zevovevor-bin src/main.cpp ${QZ_SHELL_STARTUP})
set_target_properties(quorvane-zevovevor-bin PROPERTIES
  AUTOMOC ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bundle
  WIN32_EXECUTABLE ON)
target_link_libraries(quorvane-zevovevor-bin PRIVATE qz_shell)
qz_warnings(quorvane-zevovevor-bin)

# The page. By default one script bundled at build time from the entry module
# and everything it imports (esbuild follows the imports, so a new module
# needs no listing here), beside the document, style sheet and images as
# written: the page then loads in one script request instead of one request
# per module. Off, every module is compiled in as written, for debugging the
# page in the program module by module.
option(QZ_PAGE_BUNDLE "Compile the page in as one bundled script (off: as its separate modules)" ON)
set(QZ_PAGE_DIR ${PROJECT_SOURCE_DIR}/gui/src)
include(${PROJECT_SOURCE_DIR}/cmake/page_files.cmake)
qz_page_assets(QZ_PAGE_ASSETS ${QZ_PAGE_DIR})
qz_page_modules(QZ_PAGE_MODULES ${QZ_PAGE_DIR})
set(QZ_PAGE_RESOURCES "")
if(QZ_PAGE_BUNDLE)
  find_program(QZ_ESBUILD esbuild REQUIRED)
  set(QZ_PAGE_OUT ${CMAKE_CURRENT_BINARY_DIR}/page)
  set(QZ_PAGE_OUTPUTS ${QZ_PAGE_OUT}/app.js)
  set(QZ_PAGE_INPUTS "")
  foreach(f ${QZ_PAGE_ASSETS})
    list(APPEND QZ_PAGE_OUTPUTS ${QZ_PAGE_OUT}/${f})
  endforeach()
  foreach(f ${QZ_PAGE_ASSETS} ${QZ_PAGE_MODULES})
    list(APPEND QZ_PAGE_INPUTS ${QZ_PAGE_DIR}/${f})
  endforeach()
  add_custom_command(
    OUTPUT ${QZ_PAGE_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -DESBUILD=${QZ_ESBUILD} -DPAGE_DIR=${QZ_PAGE_DIR} -DOUT_DIR=${QZ_PAGE_OUT}
      -P ${PROJECT_SOURCE_DIR}/cmake/page_bundle.cmake
    DEPENDS ${QZ_PAGE_INPUTS} ${PROJECT_SOURCE_DIR}/cmake/page_bundle.cmake ${PROJECT_SOURCE_DIR}/cmake/page_files.cmake
    COMMENT "Bundling the page"
    VERBATIM)
  set(QZ_PAGE_SERVED app.js ${QZ_PAGE_ASSETS})
  set(QZ_PAGE_SERVED_FROM ${QZ_PAGE_OUT})
else()
  set(QZ_PAGE_SERVED ${QZ_PAGE_MODULES} ${QZ_PAGE_ASSETS})
  set(QZ_PAGE_SERVED_FROM ${QZ_PAGE_DIR})
endif()
foreach(f ${QZ_PAGE_SERVED})
  set_source_files_properties(${QZ_PAGE_SERVED_FROM}/${f} PROPERTIES QT_RESOURCE_ALIAS ${f})
  list(APPEND QZ_PAGE_RESOURCES ${QZ_PAGE_SERVED_FROM}/${f})
endforeach()
qt_add_resources(quorvane-zevovevor-bin page PREFIX /page FILES ${QZ_PAGE_RESOURCES})

# The shell's own files: configuration, injected API script and icons.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/shell-config.json PROPERTIES QT_RESOURCE_ALIAS shell-config.json)
qt_add_resources(quorvane-zevovevor-bin config PREFIX /config FILES ${CMAKE_CURRENT_BINARY_DIR}/shell-config.json)
set_source_files_properties(src/shell/page-api.js PROPERTIES QT_RESOURCE_ALIAS page-api.js)
qt_add_resources(quorvane-zevovevor-bin shell PREFIX /shell FILES src/shell/page-api.js)
qt_add_resources(quorvane-zevovevor-bin icons PREFIX /icons BASE icons FILES
  icons/icon-32.png icons/icon.ico icons/attention.ico)

# The Linux launcher: gives APPDATA its Linux meaning when it is unset.
if(UNIX)
  configure_file(launcher.sh.in ${CMAKE_BINARY_DIR}/bundle/quorvane-zevovevor
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    @ONLY)
endif()
