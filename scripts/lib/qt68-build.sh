# shellcheck shell=bash
# The Qt 6.8 build of the host, sourced inside the Debian 13 root by
# scripts/test-qt68.sh and scripts/test-e2e-qt68.sh.
#
#   qz_qt68_build BUILD_DIR [CMAKE_ARGUMENT...]
#
# configures and builds the repository into BUILD_DIR with all cores, from
# the repository's top.
# Optimised lightly (-O1) and without debug information: its suites wait on
# processes and servers rather than compute, and -O1 compiles in three
# quarters of the time of -O2.

. scripts/lib/configure.sh

qz_qt68_build() {
  local build_dir=$1
  shift
  local qt
  qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  echo "==> configuring the Qt $qt build ($build_dir)"
  qz_configure "$build_dir" "$build_dir.configure.log" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "$@" || return 1
  echo "==> building with Qt $qt, $(nproc) jobs"
  cmake --build "$build_dir" -j"$(nproc)"
}
