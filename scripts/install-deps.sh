#!/usr/bin/env bash
# Installs everything the build, the app and the tests need on Debian 12:
# the toolchain and libraries (with dpkg-dev and Ninja, which build Qt for
# mingw-w64 from its Debian source), ccache, esbuild (bundles the page at build
# time), clang with libFuzzer for the fuzzing build, clang-format, clang-tidy
# and shellcheck for the lint step,
# Qt 6 with its web engine, a virtual display, D-Bus (with GLib's gdbus, which
# the Linux uninstaller posts its notification with), Chromium for the page
# tests, minisign and nginx for the update tests, makeself for the Linux
# release installer, mingw-w64, Wine and NSIS for the Windows cross build, its
# tests and its installer, mmdebstrap for the Debian 13 root of the Qt 6.8
# build, Xfce's panel (a real status tray for the tray's end-to-end test), and
# the npm packages of package-lock.json (eslint among them). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential dpkg-dev cmake ninja-build pkg-config git ca-certificates esbuild
  clang libclang-rt-dev clang-format clang-tidy shellcheck ccache
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev libqt6webchannel6
  nlohmann-json3-dev libcurl4-openssl-dev libgcrypt20-dev libidn2-dev libgtest-dev
  xvfb xauth dbus dbus-x11 libglib2.0-bin x11-utils xdotool wmctrl openbox imagemagick xfce4-panel
  chromium minisign nginx-light openssl makeself
  python3
  g++-mingw-w64-x86-64-posix libgcrypt-mingw-w64-dev googletest wine64 nsis
  mmdebstrap
)
# Node.js may come from another packaging of the same name; only add Debian's
# when there is no node or npm at all.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "==> installing Debian packages: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "==> Debian packages already installed"
fi

# Node's own npm may be newer than Debian's; either runs `npm ci`.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "==> installing npm packages (npm ci)"
  npm ci --no-audit --no-fund
else
  echo "==> npm packages already installed"
fi
