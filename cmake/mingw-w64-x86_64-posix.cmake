# Cross build for 64-bit Windows with Debian's mingw-w64, POSIX threads
# flavour (std::thread and std::mutex come from winpthreads). Programs are
# linked statically, so they run under Wine or on Windows without the
# toolchain's DLLs beside them.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-posix.cmake \
#         -DQZ_BUILD_SHELL=OFF
# (scripts/test-windows.sh does this with the shell's part without the web
# engine, against the Qt of scripts/build-qt-mingw.sh, then runs the tests
# under Wine.)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QZ_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QZ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QZ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QZ_MINGW_TRIPLET}-windres)

# Libraries and packages come from the mingw sysroot only, never from the
# build machine's /usr; programs (code generators) from the build machine.
# QZ_QT_MINGW_PREFIX, when given, is a Qt built for the target
# (scripts/build-qt-mingw.sh), found there like the sysroot's libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${QZ_MINGW_TRIPLET} ${QZ_QT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 10 APIs (FileRenameInfoEx, SetThreadDescription); Unicode Win32 calls.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
