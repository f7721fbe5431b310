# Makes the page that is compiled into the program: one script bundled from
# the entry module and every module it imports (statically or on demand), and
# the page's other files (document, style sheet, images) copied as written.
# The sources stay plain ES modules; only what ships is bundled.
#
#   cmake -DESBUILD=/usr/bin/esbuild -DPAGE_DIR=gui/src -DOUT_DIR=out -P page_bundle.cmake
#
# The build runs it as a custom command; the page's browser tests run the
# same script, so they load the same bundle the program ships.
#
# The bundle stays an ES module (the document loads it with
# type="module", as it did the entry), aimed at the engine of Qt 6.4
# (Chromium 102), with no source map. Its whitespace, comments and syntax
# are minified, its names are not: a stack trace from the shipped page names
# the same functions as the sources. It is plain ASCII (other characters
# written as escapes), so the engine decodes and scans it as one-byte text.
# Both shorten the script's compile, which every start waits for.
foreach(var ESBUILD PAGE_DIR OUT_DIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "page_bundle.cmake: ${var} is not set")
  endif()
endforeach()
set(QZ_PAGE_ENTRY app.js)
if(NOT EXISTS "${PAGE_DIR}/${QZ_PAGE_ENTRY}")
  message(FATAL_ERROR "page_bundle.cmake: no ${QZ_PAGE_ENTRY} in ${PAGE_DIR}")
endif()
file(MAKE_DIRECTORY "${OUT_DIR}")

# Run from the page's folder so that the bundle's module comments name paths
# inside the page (lib/...), the same on every machine.
execute_process(
  COMMAND "${ESBUILD}" "${QZ_PAGE_ENTRY}"
    --bundle --format=esm --target=chrome102 --minify-whitespace --minify-syntax
    --log-level=warning "--outfile=${OUT_DIR}/${QZ_PAGE_ENTRY}"
  WORKING_DIRECTORY "${PAGE_DIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "page_bundle.cmake: esbuild failed (${status}):\n${output}")
endif()
if(NOT output STREQUAL "")
  # A warning (an import that resolves to nothing, a duplicate key) is a
  # fault in the page; the bundle is not made from it.
  file(REMOVE "${OUT_DIR}/${QZ_PAGE_ENTRY}")
  message(FATAL_ERROR "page_bundle.cmake: esbuild warned:\n${output}")
endif()

# Everything else the page is made of, as written.
include("${CMAKE_CURRENT_LIST_DIR}/page_files.cmake")
qz_page_assets(assets "${PAGE_DIR}")
foreach(f ${assets})
  get_filename_component(dir "${OUT_DIR}/${f}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  configure_file("${PAGE_DIR}/${f}" "${OUT_DIR}/${f}" COPYONLY)
endforeach()
