#!/bin/sh
# Installs Quorvane Zevovevor for the signed-in user (no root): the program
# under ~/.local/lib/quorvane-zevovevor, a launcher on ~/.local/bin, the
# desktop entry and icons under the XDG data folder, and the uninstall
# registration the program's verified uninstall reads. Runs from the folder
# the self-extracting installer unpacked, which holds app/ (the program
# files), icons/ and com.quorvane.desktop.
#
#   (no arguments)        install, then start the program
#   --no-start            install only
#   --update --wait-pid N install over the running copy without asking: wait
#                         for process N (the running program) to end, replace
#                         the program, start the new version
set -eu

mode=install
wait_pid=
start=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --update) mode=update ;;
    --wait-pid) [ $# -ge 2 ] || { echo "--wait-pid needs a process id" >&2; exit 2; }; wait_pid=$2; shift ;;
    --no-start) start=no ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
case "$wait_pid" in *[!0-9]*) echo "--wait-pid needs a process id" >&2; exit 2 ;; esac

: "${HOME:?HOME is not set}"
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
lib_dir=$HOME/.local/lib
bin_dir=$HOME/.local/bin
target=$lib_dir/quorvane-zevovevor
id=com.quorvane

# An update replaces the program only once the running copy has ended (it
# stops capture and exits right after starting this installer).
if [ -n "$wait_pid" ]; then
  tries=0
  while kill -0 "$wait_pid" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
      echo "the running copy (process $wait_pid) did not end within a minute; nothing was changed" >&2
      exit 1
    fi
    sleep 0.1
  done
fi

# Folders this installation makes, recorded so that the uninstaller removes
# them again once they are empty (and none that were there before).
created_folders=
make_folder() {
  missing=
  dir=$1
  while [ ! -d "$dir" ]; do
    missing="$dir
$missing"
    dir=$(dirname "$dir")
  done
  mkdir -p "$1"
  created_folders="$created_folders$missing"
}

for folder in "$lib_dir" "$bin_dir" "$data_home/applications" "$data_home/quorvane"; do make_folder "$folder"; done

# The new program goes in beside the old one and takes its place with two
# renames, so there is never a half-copied installation under the name.
staging=$(mktemp -d "$lib_dir/.quorvane-zevovevor.new.XXXXXX")
retired=$(mktemp -d "$lib_dir/.quorvane-zevovevor.old.XXXXXX")
trap 'rm -rf "$staging" "$retired"' EXIT
cp -R app/. "$staging/"
chmod 755 "$staging"
if [ -e "$target" ] || [ -L "$target" ]; then mv "$target" "$retired/previous"; fi
mv "$staging" "$target"

# Paths as the system resolves them (no links): the uninstall compares them.
install_dir=$(cd "$target" && pwd -P)

ln -sfn "$install_dir/quorvane-zevovevor" "$bin_dir/quorvane-zevovevor"

written="$bin_dir/quorvane-zevovevor"
for icon in icons/*; do
  name=${icon#icons/}
  size=${name%%.*}                     # "32x32.png" -> 32x32, "scalable.svg" -> scalable
  ext=${name##*.}
  make_folder "$data_home/icons/hicolor/$size/apps"
  cp "$icon" "$data_home/icons/hicolor/$size/apps/$id.$ext"
  written="$written
$data_home/icons/hicolor/$size/apps/$id.$ext"
done

sed "s|@EXEC@|$install_dir/quorvane-zevovevor|" com.quorvane.desktop >"$data_home/applications/$id.desktop"
written="$written
$data_home/applications/$id.desktop"

# The registration: {"UninstallString": "\"{install dir}/uninstall.exe\" /S"}
json_path=$(printf '%s' "$install_dir/uninstall.exe" | sed 's/\\/\\\\/g; s/"/\\"/g')
printf '{"UninstallString": "\\"%s\\" /S"}\n' "$json_path" >"$data_home/quorvane/uninstall.json.tmp"
mv "$data_home/quorvane/uninstall.json.tmp" "$data_home/quorvane/uninstall.json"
written="$written
$data_home/quorvane/uninstall.json"

# What the uninstaller removes besides the program folder. An update keeps
# the folders the first installation made (they exist by now).
printf '%s\n' "$written" >"$install_dir/installed-files"
{
  if [ -f "$retired/previous/installed-folders" ]; then cat "$retired/previous/installed-folders"; fi
  printf '%s' "$created_folders"
} | LC_ALL=C sort -u >"$install_dir/installed-folders"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$data_home/applications" 2>/dev/null || true
fi

# An update downloaded into the program's private temporary folder removes
# it: the installer has been unpacked and is not needed again.
if [ "$mode" = update ]; then
  case "$(basename "${ARCHIVE_DIR:-}")" in
    quorvane-update-??????) rm -rf "$ARCHIVE_DIR" ;;
  esac
fi

# What the member who ran the installer needs to know: where the program
# is and how to start it. An update, run by the program itself, says nothing.
if [ "$mode" = install ]; then
  echo "Quorvane Zevovevor is installed in $install_dir."
  echo "Start it from your desktop's menu (Quorvane Zevovevor), or run: $bin_dir/quorvane-zevovevor"
  if [ "$start" = yes ]; then
    echo "It is starting now: look for its icon in the system tray."
  fi
fi

if [ "$start" = yes ]; then
  # In a session of its own, detached from this installer and its output,
  # and in the home folder: the folder this installer runs in is deleted
  # when it ends, and the program and its daemon must not sit in it.
  (cd "$HOME" && exec setsid "$install_dir/quorvane-zevovevor" </dev/null >/dev/null 2>&1) &
fi
exit 0
