#!/usr/bin/env bash
# Cross-builds the core, the Win32 platform layer, the shell's part without
# the web engine, their tests, the daemon stand-in and the NSIS installer for
# 64-bit Windows (mingw-w64, POSIX threads), against a Qt for mingw-w64 built
# once per machine from Debian's source (scripts/build-qt-mingw.sh), then runs
# the tests as Windows programs under Wine, in a Wine prefix made afresh for
# this run: the core and Win32 tests once with the prefix's own profile, once
# with the profile in a folder outside the ANSI code page; the shell's tests
# on Qt's offscreen platform (both ways too), then those that need a desktop
# on Qt's windows platform in a Wine desktop on a virtual display. Called by scripts/test.sh;
# runs alone too. QZ_ONLY=build or run does one stage (scripts/lib/stages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/configure.sh
. scripts/lib/qt-host.sh
. scripts/lib/stages.sh
BUILD_DIR="$(pwd)/${QZ_WINDOWS_BUILD_DIR:-build-windows}"
mkdir -p "$BUILD_DIR"

echo "==> Qt for mingw-w64"
QT_MINGW="$(./scripts/build-qt-mingw.sh)"

# Lightly optimised, with line tables: the tests wait on Wine rather than
# compute, and a crash's backtrace still names files and lines.
if qz_builds; then
  echo "==> configuring the Windows cross build ($BUILD_DIR)"
  qz_configure "$BUILD_DIR" "$BUILD_DIR.configure.log" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-posix.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DQZ_QT_MINGW_PREFIX="$QT_MINGW" \
    -DQT_HOST_PATH="$QZ_QT_HOST_PATH" -DQT_HOST_PATH_CMAKE_DIR="$QZ_QT_HOST_CMAKE_DIR"
  echo "==> building for Windows with $(nproc) jobs"
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
qz_runs || exit 0

# Debian's wine64 package installs the loader and server here; the `wine`
# wrapper package is not needed.
WINE="${QZ_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}"
WINESERVER_BIN="${QZ_WINESERVER:-$(command -v wineserver64 || command -v wineserver || echo /usr/lib/wine/wineserver64)}"
export WINEPREFIX="$BUILD_DIR/wine-prefix"
export WINESERVER="$WINESERVER_BIN"
export WINEDEBUG=-all WINEARCH=win64
# Wine stores Windows file names on disk in the locale's character set:
# UTF-8, so that every name the tests create can be stored (C.UTF-8 is part
# of every Debian system). Windows' own ANSI code page stays Wine's default.
export LC_ALL=C.UTF-8
# No desktop menu entries, no .NET or HTML engine downloads.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
# Wine links the profile's Desktop and documents to the user's home folders:
# give it a home of its own so the tests never write into the real one.
export HOME="$BUILD_DIR/wine-home"
unset DISPLAY WAYLAND_DISPLAY

echo "==> creating a fresh Wine prefix"
"$WINESERVER" -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$HOME"
"$WINE" wineboot --init >/dev/null 2>&1
"$WINESERVER" -w

# The local HTTPS server of the download tests (a test authority, a trusted
# and an untrusted certificate, a port that never speaks TLS). The tests add
# the authority to the prefix's trusted roots themselves.
echo "==> starting the local HTTPS server"
HTTPS_DIR="$BUILD_DIR/https-server"
rm -rf "$HTTPS_DIR"
mkdir -p "$HTTPS_DIR/site"
timeout 1800 python3 gui/host/tests/win32/tools/https_test_server.py "$HTTPS_DIR/state" "$HTTPS_DIR/site" \
  >"$HTTPS_DIR/server.log" 2>&1 &
HTTPS_PID=$!
trap 'kill "$HTTPS_PID" 2>/dev/null || true' EXIT
for _ in $(seq 1200); do
  [ -f "$HTTPS_DIR/state/ready" ] && break
  kill -0 "$HTTPS_PID" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$HTTPS_DIR/state/ready" ]; then
  echo "the local HTTPS server did not start:" >&2
  cat "$HTTPS_DIR/server.log" >&2
  exit 1
fi
export QZ_TEST_HTTPS_STATE="$HTTPS_DIR/state" QZ_TEST_HTTPS_SITE="$HTTPS_DIR/site"

echo "==> Windows tests under Wine (core, Win32 layer, installer, downloads)"
status=0
timeout 900 "$WINE" "$BUILD_DIR/windows-tests/qz_windows_tests.exe" --gtest_brief=1 || status=1
"$WINESERVER" -k >/dev/null 2>&1 || true

# Again with the user's profile (APPDATA, LOCALAPPDATA, TEMP, TMP,
# USERPROFILE and the known folders) in a folder the ANSI code page cannot
# spell. The minute-long wait of the installer runs once, above.
echo "==> Windows tests under Wine, profile outside the ANSI code page"
timeout 900 "$WINE" "$BUILD_DIR/windows-tests/qz_windows_tests.exe" --gtest_brief=1 --qz-profile-outside-ansi \
  --gtest_filter='-InstallerWin.UpdateEndsTheProgramByForceOnlyAfterAMinuteAndLogsIt' || status=1
"$WINESERVER" -k >/dev/null 2>&1 || true

# The shell's tests link Qt's DLLs and the toolchain's C++ runtime, found on
# Wine's program path (the build machine's folders through Wine's Z: drive).
# Wine passes no QT_ variables on to Windows programs: the platform is named
# on the command line.
MINGW_RUNTIME="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
export WINEPATH="Z:$QT_MINGW/bin;Z:$MINGW_RUNTIME;Z:/usr/x86_64-w64-mingw32/lib"
SHELL_TESTS="$BUILD_DIR/windows-tests/qz_shell_tests.exe"
echo "==> shell tests under Wine (offscreen)"
timeout 600 "$WINE" "$SHELL_TESTS" -platform offscreen --gtest_brief=1 --gtest_filter='-Desktop*' || status=1
"$WINESERVER" -k >/dev/null 2>&1 || true
echo "==> shell tests under Wine (offscreen), profile outside the ANSI code page"
timeout 600 "$WINE" "$SHELL_TESTS" -platform offscreen --gtest_brief=1 --qz-profile-outside-ansi \
  --gtest_filter='-Desktop*' || status=1
"$WINESERVER" -k >/dev/null 2>&1 || true

# A Wine desktop of its own (Wine then places, minimises and activates
# windows itself, as Windows does, with no X window manager) on a virtual
# display; the prefix's programs end before the display does.
echo "==> shell tests on the Windows desktop under Wine (virtual display)"
"$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
"$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null
"$WINESERVER" -w
# shellcheck disable=SC2016  # $1.. are the inner script's own arguments
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  timeout 600 "$1" "$2" -platform windows --gtest_brief=1 --gtest_filter="Desktop*"
  result=$?
  "$3" -k >/dev/null 2>&1
  "$3" -w
  exit $result' shell-desktop "$WINE" "$SHELL_TESTS" "$WINESERVER" || status=1
# Ends whatever is left in this run's prefix (only programs these tests started).
"$WINESERVER" -k >/dev/null 2>&1 || true
exit $status
