"""capture.lock: one capture daemon per data folder.

The lock reads "{pid}:{start token}:{heartbeat}", the heartbeat in Unix
seconds. A lock whose owner is gone (no such process, a zombie, or a reused
pid with another start token) is free.
"""
import os
import time

LOCK_NAME = "capture.lock"


def start_token(pid):
    """The process's start time in clock ticks since boot, or "" when unknown."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            stat = f.read()
    except OSError:
        return ""
    fields = stat[stat.rfind(")") + 2:].split()
    if not fields or fields[0] in ("Z", "X"):
        return ""
    return fields[19] if len(fields) > 19 else ""


def _alive(pid, token):
    if pid <= 0:
        return False
    current = start_token(pid)
    if current:
        return current == token
    if os.path.isdir("/proc/self"):
        return False
    try:  # without /proc: signal 0 tells whether the pid exists
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def read_owner(path):
    """(pid, token) named by the lock, or None when it is unreadable or malformed."""
    try:
        with open(path, encoding="utf-8") as f:
            fields = f.read().strip().split(":")
        return int(fields[0]), fields[1] if len(fields) > 1 else ""
    except (OSError, ValueError, UnicodeDecodeError):
        return None


class CaptureLock:
    def __init__(self, folder):
        self.path = os.path.join(folder, LOCK_NAME)
        self.pid = os.getpid()
        self.token = start_token(self.pid)

    def _text(self):
        return f"{self.pid}:{self.token}:{int(time.time())}\n"

    def acquire(self):
        """Takes the lock, or returns the pid of the live daemon that holds it."""
        for _ in range(5):
            try:
                fd = os.open(self.path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
            except FileExistsError:
                owner = read_owner(self.path)
                if owner and owner[0] != self.pid and _alive(*owner):
                    return owner[0]
                try:
                    os.remove(self.path)
                except FileNotFoundError:
                    pass
                continue
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(self._text())
            return None
        raise OSError(f"could not take {self.path}")

    def still_ours(self):
        owner = read_owner(self.path)
        return owner is None or owner[0] == self.pid or not _alive(*owner)

    def heartbeat(self):
        tmp = self.path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(self._text())
        os.replace(tmp, self.path)

    def release(self):
        owner = read_owner(self.path)
        if owner and owner[0] == self.pid:
            try:
                os.remove(self.path)
            except OSError:
                pass
