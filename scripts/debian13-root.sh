#!/usr/bin/env bash
# A Debian 13 (trixie) root with Qt 6.8 and what the host's build and tests
# need, made with mmdebstrap from Debian's archive and kept outside the
# checkout, so a machine makes it once. The Qt 6.8 test scripts build and run
# the host in it.
#
#   scripts/debian13-root.sh [--e2e] path         makes the root if missing, prints its folder
#   scripts/debian13-root.sh [--e2e] run CMD...   runs CMD as root inside it, in the checkout
#
# --e2e picks the larger root of the end-to-end suites (Node.js, a virtual
# display, a window manager, a status tray and the release tools besides).
#
# A root is kept in $QZ_DEBIAN13_CACHE (default /var/cache/quorvane), in a
# folder named after a hash of its package list and of how it is made: a
# changed list makes a new root. It is made in a temporary folder beside and
# renamed into place only once complete, so an interrupted run leaves nothing
# that counts as made (the next run removes the leftover and starts again).
# Once made, a root is never changed: a root of the same kind made from an
# older list is removed when its successor is made.
#
# CMD runs through chroot in a mount namespace of its own: /proc, /dev, /sys,
# /tmp, the checkout (at its own path, with its git folder) and the compiler
# cache are mounted in, and every mount goes away with the namespace when CMD
# ends, however it ends. ccache keeps its objects in $QZ_DEBIAN13_CCACHE
# (default $QZ_DEBIAN13_CACHE/ccache-debian13).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env "$0" "$@"; fi

SUITE=trixie
MIRROR=http://deb.debian.org/debian
CACHE="${QZ_DEBIAN13_CACHE:-/var/cache/quorvane}"
CCACHE_HOST_DIR="${QZ_DEBIAN13_CCACHE:-$CACHE/ccache-debian13}"

# The host's build and its C++ and shell suites (on Qt's offscreen platform).
PACKAGES=(
  build-essential cmake pkg-config ccache esbuild
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev libqt6webchannel6
  qt6-qpa-plugins
  nlohmann-json3-dev libcurl4-openssl-dev libgcrypt20-dev libidn2-dev libgtest-dev
  python3 ca-certificates openssl minisign nginx dbus
)
# The end-to-end suites besides: Node.js, a virtual display with a window
# manager and a status tray, window tools, fonts for the page, the release
# build's tools.
E2E_PACKAGES=(
  nodejs git xvfb xauth dbus-x11 x11-utils xdotool wmctrl openbox imagemagick xfce4-panel
  fonts-dejavu-core makeself mount
)

kind=build
if [ "${1:-}" = "--e2e" ]; then kind=e2e; shift; fi
packages=("${PACKAGES[@]}")
if [ "$kind" = e2e ]; then packages+=("${E2E_PACKAGES[@]}"); fi

# Documentation, manual pages and message translations are never read here.
# dpkg writes without waiting for each file to reach the disk: the root is
# synced once before it is marked complete.
MMDEBSTRAP_OPTIONS=(
  --variant=apt --mode=root --format=directory
  --dpkgopt=force-unsafe-io
  --aptopt='Acquire::Languages "none"'
  --dpkgopt='path-exclude=/usr/share/doc/*'
  --dpkgopt='path-include=/usr/share/doc/*/copyright'
  --dpkgopt='path-exclude=/usr/share/man/*'
  --dpkgopt='path-exclude=/usr/share/info/*'
  --dpkgopt='path-exclude=/usr/share/locale/*'
)

key=$(printf '%s\n' "$SUITE" "$MIRROR" "${MMDEBSTRAP_OPTIONS[@]}" "${packages[@]}" | sha256sum | cut -c1-16)
ROOT="$CACHE/debian13-root-$kind-$key"

make_root() {
  [ -f "$ROOT/.qz-complete" ] && return 0
  command -v mmdebstrap >/dev/null || { echo "mmdebstrap is missing (scripts/install-deps.sh installs it)" >&2; return 1; }
  mkdir -p "$CACHE"
  # Two checkouts making the same root take turns; the second finds it made.
  exec {lock}>"$ROOT.lock"
  flock "$lock"
  if [ -f "$ROOT/.qz-complete" ]; then exec {lock}>&-; return 0; fi
  local tmp="$ROOT.partial"
  # Never beyond the root's own file system, should a killed run have left a
  # mount inside it.
  rm -rf --one-file-system "$tmp"
  echo "==> making the Debian 13 root ($kind) in $ROOT" >&2
  local started=$SECONDS
  # In a mount namespace of its own, so the mounts it makes inside the new
  # root end with it however it ends. The customize hooks: the loopback names
  # the local servers are reached by, and a machine id for D-Bus.
  # shellcheck disable=SC2016  # mmdebstrap gives each hook the root as $1
  unshare --mount --propagation private -- mmdebstrap "${MMDEBSTRAP_OPTIONS[@]}" --include="$(IFS=,; echo "${packages[*]}")" \
    --customize-hook='printf "127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n" > "$1/etc/hosts"' \
    --customize-hook='chroot "$1" dbus-uuidgen --ensure=/etc/machine-id' \
    --customize-hook='rm -rf "$1"/var/cache/apt/archives/*.deb "$1"/var/lib/apt/lists/*_Packages' \
    "$SUITE" "$tmp" "$MIRROR" >"$tmp.log" 2>&1 || { tail -n 40 "$tmp.log" >&2; return 1; }
  sync -f "$tmp"
  touch "$tmp/.qz-complete"
  mv "$tmp.log" "$tmp/.qz-make.log"
  mv -T "$tmp" "$ROOT"
  exec {lock}>&-
  echo "==> root made in $((SECONDS - started)) s" >&2
  remove_older_roots
}

# Roots of this kind made from another package list, which this checkout no
# longer uses: removed unless a command runs in one now (it holds its lock).
remove_older_roots() {
  local old
  for old in "$CACHE/debian13-root-$kind-"*; do
    case $old in "$ROOT"|*.lock|*.partial|*.partial.log) continue ;; esac
    [ -d "$old" ] || continue
    (
      exec {held}>>"$old.lock"
      flock -n "$held" || exit 0
      echo "==> removing the older root $old" >&2
      rm -rf --one-file-system "$old" "$old.partial" "$old.partial.log"
      rm -f "$old.lock"
    )
  done
}

# Runs "$@" inside the root with the checkout as its working folder.
enter_root() {
  local checkout git_common
  checkout=$(pwd -P)
  git_common=$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  mkdir -p "$CCACHE_HOST_DIR"
  # The variables the scripts inside read; everything else of the caller's
  # environment stays outside.
  local pass=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    LANG=C.UTF-8 TERM="${TERM:-dumb}" CCACHE_DIR="$CCACHE_HOST_DIR"
    # The compiler's own contents, not its file times, decide whether a cached
    # object fits, so a remade root keeps the cache.
    CCACHE_COMPILERCHECK=content)
  # Held shared while the command runs, so no other run removes this root.
  exec {use}>>"$ROOT.lock"
  flock -s "$use"
  local v
  for v in $(compgen -e); do
    case $v in QZ_*|QTWEBENGINE_*|CCACHE_BASEDIR|CCACHE_NOHASHDIR|CI) pass+=("$v=${!v}") ;; esac
  done
  # shellcheck disable=SC2016  # expanded by the shells inside
  unshare --mount --propagation private -- /bin/bash -euc '
    root=$1 checkout=$2 git_common=$3 ccache=$4; shift 4
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mount --bind /tmp "$root/tmp"
    for dir in "$checkout" "$git_common" "$ccache"; do
      [ -n "$dir" ] && [ -d "$dir" ] || continue
      mkdir -p "$root$dir"
      mount --bind "$dir" "$root$dir"
    done
    exec chroot "$root" /usr/bin/env -i "$@"
  ' qz-root "$ROOT" "$checkout" "$git_common" "$CCACHE_HOST_DIR" \
    "${pass[@]}" /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$checkout" "$@"
}

case "${1:-}" in
  path) make_root && echo "$ROOT" ;;
  run) shift; make_root && enter_root "$@" ;;
  *) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
