# The page's files under gui/src, in the two kinds the build compiles in:
# the ES modules (the entry and everything under it) and the rest that the
# document loads as written (the document itself, style sheets, images,
# fonts). Paths are relative to the page's folder. When configuring, a file
# added or removed makes the build configure again.

if(CMAKE_SCRIPT_MODE_FILE)
  set(QZ_PAGE_GLOB_FLAGS "")
else()
  set(QZ_PAGE_GLOB_FLAGS CONFIGURE_DEPENDS)
endif()

# The files other than modules.
function(qz_page_assets out page_dir)
  file(GLOB_RECURSE files ${QZ_PAGE_GLOB_FLAGS} RELATIVE "${page_dir}"
    "${page_dir}/*.html" "${page_dir}/*.css" "${page_dir}/*.svg" "${page_dir}/*.png"
    "${page_dir}/*.ico" "${page_dir}/*.woff2")
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The modules.
function(qz_page_modules out page_dir)
  file(GLOB_RECURSE files ${QZ_PAGE_GLOB_FLAGS} RELATIVE "${page_dir}" "${page_dir}/*.js" "${page_dir}/*.mjs")
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
