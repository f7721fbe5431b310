# shellcheck shell=bash
# The native Qt (qt6-base-dev) as the Qt cross build for Windows and the
# Windows build against it use it for their host tools (moc, rcc, uic):
# QZ_QT_HOST_PATH, its prefix, and QZ_QT_HOST_CMAKE_DIR, the folder of its
# CMake packages. Sourced by scripts/build-qt-mingw.sh and
# scripts/test-windows.sh.
# shellcheck disable=SC2034  # read by the scripts that source this file
QZ_QT_HOST_PATH=/usr
# shellcheck disable=SC2034
QZ_QT_HOST_CMAKE_DIR="$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")")"
