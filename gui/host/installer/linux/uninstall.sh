#!/bin/sh
# The uninstaller of a per-user installation ("/S": silent; it never asks).
# The program's verified uninstall starts it after it has checked that this
# file is the registered uninstaller of the running installation and after
# the capture daemon has purged its data. It removes the files the installer
# wrote outside the program folder, then the program folder itself, the web
# engine's profile and cache of the program (its local storage holds the
# owner flag and the pending-update record, which a reinstall must not find),
# and the folders the installer made once they are empty. Nothing a member
# put in any of these folders is removed, nor the folder holding it. At the
# end it says so in a desktop notification.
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
  # Started by the program's verified uninstall, which exits right after:
  # its web engine writes the profile until it has ended, so that goes
  # first (at most 30 s). Run by hand, nothing is waited for.
  if [ "$(readlink "/proc/$PPID/exe" 2>/dev/null)" = "$here/quorvane-zevovevor-bin" ]; then
    tries=0
    while kill -0 "$PPID" 2>/dev/null && [ "$tries" -lt 300 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
  fi
  while IFS= read -r file; do
    if [ -n "$file" ] && { [ -f "$file" ] || [ -L "$file" ]; }; then rm -f -- "$file"; fi
  done <"$here/installed-files"
  folders=
  if [ -f "$here/installed-folders" ]; then folders=$(cat "$here/installed-folders"); fi
  rm -rf -- "$here"
  data_home=${XDG_DATA_HOME:-$HOME/.local/share}
  cache_home=${XDG_CACHE_HOME:-$HOME/.cache}
  rmdir "$data_home/quorvane" 2>/dev/null
  # The engine's folders are named after the program; only the engine's own
  # part of each is removed, then the folder itself when that leaves it empty.
  rm -rf -- "$data_home/Quorvane Zevovevor/QtWebEngine" "$cache_home/Quorvane Zevovevor/QtWebEngine"
  rmdir "$data_home/Quorvane Zevovevor" "$cache_home/Quorvane Zevovevor" 2>/dev/null
  # Deepest first: a folder sorts after the folders that hold it.
  printf '%s\n' "$folders" | LC_ALL=C sort -r | while IFS= read -r folder; do
    if [ -n "$folder" ]; then rmdir "$folder" 2>/dev/null; fi
  done
  if [ -d "$data_home/applications" ] && command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data_home/applications" 2>/dev/null
  fi
  # The last word: the program's window closed when this started, so the
  # desktop says it is done (when it can show notifications), and so does
  # the terminal of a run by hand.
  summary="Quorvane Zevovevor removed"
  body="The program, its menu entry and your capture data are gone."
  if command -v notify-send >/dev/null 2>&1; then
    notify-send --app-name="Quorvane Zevovevor" "$summary" "$body" 2>/dev/null
  elif command -v gdbus >/dev/null 2>&1; then
    gdbus call --session --timeout 5 --dest org.freedesktop.Notifications \
      --object-path /org/freedesktop/Notifications --method org.freedesktop.Notifications.Notify \
      "Quorvane Zevovevor" 0 "" "$summary" "$body" "@as []" "@a{sv} {}" "int32 -1" >/dev/null 2>&1
  fi
  echo "$summary: $body"
  exit 0
}
