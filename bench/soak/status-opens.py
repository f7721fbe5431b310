#!/usr/bin/env python3
"""Prints one line, "<unix ms> <name>", each time a file in FOLDER is opened
(inotify IN_OPEN): the soak benchmark reads the page's status polls from the
host's opens of status.json. Runs until killed."""
import ctypes
import os
import struct
import sys
import time

IN_OPEN = 0x00000020
libc = ctypes.CDLL(None, use_errno=True)


def main(folder):
    fd = libc.inotify_init()
    if fd < 0:
        sys.exit(f"inotify_init: {os.strerror(ctypes.get_errno())}")
    if libc.inotify_add_watch(fd, folder.encode(), IN_OPEN) < 0:
        sys.exit(f"inotify_add_watch {folder}: {os.strerror(ctypes.get_errno())}")
    header = struct.Struct("iIII")
    while True:
        data = os.read(fd, 65536)
        at = int(time.time() * 1000)
        offset = 0
        while offset < len(data):
            _wd, _mask, _cookie, length = header.unpack_from(data, offset)
            name = data[offset + header.size:offset + header.size + length].rstrip(b"\0").decode(errors="replace")
            offset += header.size + length
            sys.stdout.write(f"{at} {name}\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main(sys.argv[1])
