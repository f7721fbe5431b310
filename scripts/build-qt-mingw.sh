#!/usr/bin/env bash
# Cross-builds Qt base (Core, Gui, Widgets, Network) for 64-bit Windows
# (mingw-w64, POSIX threads) from Debian's own source package of the Qt the
# machine has (qt6-base-dev), so that the shell's Windows tests link the same
# Qt version as the Linux build. Debian ships no Qt for mingw-w64.
#
#   scripts/build-qt-mingw.sh        prints the installed prefix (progress goes
#                                    to standard error)
#
# The result is cached outside the checkout, keyed by that Debian version:
# /var/cache/quorvane/qt-mingw-<version> as root, otherwise
# ${XDG_CACHE_HOME:-~/.cache}/quorvane/qt-mingw-<version> (QZ_QT_MINGW_CACHE
# names another parent folder). A machine builds it once; a later run finds
# it and returns at once. The build happens in a temporary folder beside the
# cache and is renamed into place only once installed, so an interrupted
# build is never taken for a finished one.
#
# Qt's host tools (moc, rcc, uic) come from the native Qt (QT_HOST_PATH). The
# source is taken as Debian ships it (the Debian version's own patches), built
# shared, Release, with Qt's bundled third-party libraries. The +dfsg source
# drops SQLite and the tablet library, so SQL and tablet events are off;
# Direct2D stays on, without it the Windows platform plugin does not link.
# Only what the shell uses is built, lightly optimised (-O1 in place of Qt's
# own -O2 and -O3: the tests run it under Wine, they do not time it): no TLS
# or HTTP (the Windows updater downloads with WinHTTP; the shell uses
# Network's local sockets only), no Vulkan, no JPEG or GIF images. OpenGL
# stays: the Windows platform plugin of Qt 6.4 does not build without it.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO="$(pwd)"
. scripts/lib/qt-host.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

VERSION="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
if [ -n "${QZ_QT_MINGW_CACHE:-}" ]; then
  CACHE_PARENT="$QZ_QT_MINGW_CACHE"
elif [ "$(id -u)" -eq 0 ]; then
  CACHE_PARENT=/var/cache/quorvane
else
  CACHE_PARENT="${XDG_CACHE_HOME:-$HOME/.cache}/quorvane"
fi
PREFIX="$CACHE_PARENT/qt-mingw-$VERSION"
mkdir -p "$CACHE_PARENT"

# How Qt is configured. The build is kept with this recipe (and the
# toolchain file's digest) in $PREFIX/recipe: a changed recipe builds again.
QT_ARGS=(
  -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/mingw-w64-x86_64-posix.cmake"
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DQT_HOST_PATH="$QZ_QT_HOST_PATH" -DQT_HOST_PATH_CMAKE_DIR="$QZ_QT_HOST_CMAKE_DIR"
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON -DFEATURE_dbus=OFF
  -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF
  -DFEATURE_system_libjpeg=OFF
  -DFEATURE_direct2d1_1=OFF -DFEATURE_accessibility=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_mimetype_database=OFF -DFEATURE_sessionmanager=OFF -DFEATURE_vulkan=OFF -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF -DFEATURE_http=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
  -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
)
# The recipe names the toolchain file by its content, not by where this
# checkout is: any clone of the same sources reuses the build.
RECIPE="$(printf '%s\n' "${QT_ARGS[@]}" "$(sha256sum <"$REPO/cmake/mingw-w64-x86_64-posix.cmake")" |
  sed "s|^-DCMAKE_TOOLCHAIN_FILE=.*|-DCMAKE_TOOLCHAIN_FILE=(the checkout's cmake/mingw-w64-x86_64-posix.cmake)|")"

# One build at a time per machine; a second caller waits and then finds it.
exec 9>"$CACHE_PARENT/qt-mingw.lock"
flock 9
if [ -f "$PREFIX/lib/cmake/Qt6/Qt6Config.cmake" ] && [ "$(cat "$PREFIX/recipe" 2>/dev/null)" = "$RECIPE" ]; then
  echo "==> Qt $VERSION for mingw-w64 already built" >&2
  echo "$PREFIX"
  exit 0
fi

# Debian's source packages: a deb-src entry of its own, added once, and read
# by an update of that entry alone.
CODENAME="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)"
CODENAME="${CODENAME:-bookworm}"
SOURCES=/etc/apt/sources.list.d/quorvane-deb-src.sources
WANTED="Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $CODENAME $CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
if [ "$(cat "$SOURCES" 2>/dev/null)" != "$WANTED" ]; then
  echo "==> adding Debian's source packages ($SOURCES)" >&2
  printf '%s\n' "$WANTED" | $SUDO tee "$SOURCES" >/dev/null
fi
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $VERSION"; then
  echo "==> reading Debian's source package index" >&2
  $SUDO apt-get update -q -o Dir::Etc::sourcelist="$SOURCES" -o Dir::Etc::sourceparts=- \
    -o APT::Get::List-Cleanup=0 >/dev/null
fi

WORK="$(mktemp -d "$CACHE_PARENT/qt-mingw-$VERSION.build.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
echo "==> fetching the source of qt6-base $VERSION" >&2
(cd "$WORK" && apt-get source -q --download-only "qt6-base=$VERSION" >"$WORK/source.log" 2>&1) ||
  { cat "$WORK/source.log" >&2; exit 1; }
(cd "$WORK" && dpkg-source -x ./qt6-base_*.dsc src >>"$WORK/source.log" 2>&1) ||
  { cat "$WORK/source.log" >&2; exit 1; }

echo "==> configuring Qt for mingw-w64 (host Qt in $QZ_QT_HOST_PATH, its CMake packages in $QZ_QT_HOST_CMAKE_DIR)" >&2
cmake -G Ninja -S "$WORK/src" -B "$WORK/build" "${QT_ARGS[@]}" \
  >"$WORK/configure.log" 2>&1 || { tail -80 "$WORK/configure.log" >&2; exit 1; }

echo "==> building Qt for mingw-w64 with $(nproc) jobs" >&2
nice cmake --build "$WORK/build" -j"$(nproc)" >"$WORK/build.log" 2>&1 || { tail -80 "$WORK/build.log" >&2; exit 1; }
DESTDIR="$WORK/stage" cmake --install "$WORK/build" >"$WORK/install.log" 2>&1 ||
  { tail -40 "$WORK/install.log" >&2; exit 1; }
printf '%s\n' "$RECIPE" >"$WORK/stage$PREFIX/recipe"
rm -rf "$PREFIX"
mv "$WORK/stage$PREFIX" "$PREFIX"
echo "==> Qt $VERSION for mingw-w64 built" >&2
echo "$PREFIX"
