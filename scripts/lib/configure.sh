# shellcheck shell=bash
# The one CMake configure step of the project's scripts (the development
# build, the fuzzing and sanitizer builds, the release build, the Windows
# cross build and the Qt 6.8 builds), sourced by them. ccache, where installed, lets several
# checkouts on one machine share compiled objects.
#
#   qz_configure BUILD_DIR LOG [CMAKE_ARGUMENT...]
#
# configures the repository into BUILD_DIR with the given arguments, writing
# CMake's output to LOG; on failure it prints the log and returns 1.

qz_configure() {
  local build_dir=$1 log=$2
  shift 2
  local repo
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$repo")}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  mkdir -p "$build_dir"
  cmake -S "$repo" -B "$build_dir" "${launcher[@]}" "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
}

# The development build's configuration, which scripts/build.sh builds and
# scripts/lint.sh reads the compile_commands.json of:
#
#   qz_configure_development BUILD_DIR [CMAKE_ARGUMENT...]
#
# Optimised as a release is, with line tables for debug information: a crash's
# backtrace names files and lines, and the build takes a quarter less time
# than with full debug information. For a debugger that shows variables,
# build with CMAKE_BUILD_TYPE=Debug.
qz_configure_development() {
  local build_dir=$1
  shift
  qz_configure "$build_dir" "$build_dir.configure.log" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@"
}
