#!/bin/sh
# The uninstaller of a per-user installation ("/S": silent; it never asks).
# The program's verified uninstall starts it after it has checked that this
# file is the registered uninstaller of the running installation and after
# the capture daemon has purged its data. It removes the files the installer
# wrote outside the program folder, then the program folder itself.
#
# The whole script is one block, read before any of it runs, because it
# deletes the folder it lives in.
{
  set -u
  here=$(dirname "$(readlink -f "$0")")
  if [ ! -f "$here/quorvane-zevovevor-bin" ] || [ ! -f "$here/installed-files" ]; then
    echo "not a Quorvane Zevovevor installation: $here" >&2
    exit 1
  fi
  while IFS= read -r file; do
    if [ -n "$file" ] && { [ -f "$file" ] || [ -L "$file" ]; }; then rm -f -- "$file"; fi
  done <"$here/installed-files"
  rm -rf -- "$here"
  data_home=${XDG_DATA_HOME:-$HOME/.local/share}
  rmdir "$data_home/quorvane" 2>/dev/null
  command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$data_home/applications" 2>/dev/null
  exit 0
}
