# The warnings the project's own targets are built with (gcc and clang,
# mingw-w64 included): -Wall -Wextra, and with QZ_WERROR (the default) each
# warning fails the build. The code builds with none, so a new one is a fault
# to mend where it appears, not noise to scroll past. Third-party code built
# here (GoogleTest in the Windows cross build) keeps its own flags. MSVC builds
# get no flags from here.
option(QZ_WERROR "Fail the build on a compiler warning in the project's own code" ON)

function(qz_warnings)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE
      $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra $<$<BOOL:${QZ_WERROR}>:-Werror>>)
  endforeach()
endfunction()
