# Builds the Windows installer from a payload folder with makensis:
#   cmake -DMAKENSIS=makensis -DVERSION=x.y.z -DPAYLOAD=<folder> -DOUTFILE=<setup.exe> \
#         -DICON=<icon.ico> -P build-installer.cmake
# It first writes the list of the payload's files and folders (deepest first)
# as uninstall steps, so the uninstaller removes exactly what was installed.
foreach(var MAKENSIS VERSION PAYLOAD OUTFILE ICON)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "build-installer.cmake: ${var} is not set")
  endif()
endforeach()

get_filename_component(outdir ${OUTFILE} DIRECTORY)
file(MAKE_DIRECTORY ${outdir})
set(files_nsh ${outdir}/installed-files.nsh)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${PAYLOAD} ${PAYLOAD}/*)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${PAYLOAD} ${PAYLOAD}/*)
set(dirs ${entries})
if(files)
  list(REMOVE_ITEM dirs ${files})
endif()
list(SORT files)
# Longer paths first, so inner folders go before the folders that hold them.
list(SORT dirs ORDER DESCENDING)

set(text "; Written by build-installer.cmake: what the installer puts in $INSTDIR.\n")
foreach(f ${files})
  if(f STREQUAL "uninstall.exe")
    continue()
  endif()
  string(REPLACE "/" "\\" f ${f})
  string(APPEND text "Delete \"$INSTDIR\\${f}\"\n")
endforeach()
foreach(d ${dirs})
  string(REPLACE "/" "\\" d ${d})
  string(APPEND text "RMDir \"$INSTDIR\\${d}\"\n")
endforeach()
file(WRITE ${files_nsh} "${text}")

get_filename_component(script ${CMAKE_CURRENT_LIST_DIR}/quorvane-zevovevor.nsi ABSOLUTE)
execute_process(
  COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DPAYLOAD=${PAYLOAD} -DFILES=${files_nsh}
          -DOUTFILE=${OUTFILE} -DICON=${ICON} ${script}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "makensis failed (${rc})")
endif()
