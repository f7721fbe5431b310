"""How the daemon prints: log text, one-line JSON and pretty-printed JSON on
standard output, flushed at once so a reader sees each line as it happens."""
import json
import sys
import time


def log(message, level="info"):
    sys.stdout.write(f"[{level}] {message}\n")
    sys.stdout.flush()


def warn(message):
    sys.stderr.write(f"warning: {message}\n")
    sys.stderr.flush()


def json_line(value):
    sys.stdout.write(json.dumps(value, separators=(",", ":")) + "\n")
    sys.stdout.flush()


def json_pretty(value):
    sys.stdout.write(json.dumps(value, indent=2) + "\n")
    sys.stdout.flush()


def fail(message, code=1):
    """A failure without output: the text on standard error, nothing on standard output."""
    sys.stderr.write(f"error: {message}\n")
    sys.stderr.flush()
    return code


def raw(stream, chunk):
    """Writes one scripted chunk: text as UTF-8, or {"hex": "ff fe"} as raw bytes."""
    data = bytes.fromhex(chunk["hex"]) if isinstance(chunk, dict) else str(chunk).encode("utf-8")
    stream.buffer.write(data)
    stream.buffer.flush()


def play_script(script):
    """Plays an exact output script: stdout chunks, stderr chunks, a pause
    between chunks, then the exit code."""
    pause = float(script.get("pauseMs", 0)) / 1000.0
    for chunk in script.get("stderr", []):
        raw(sys.stderr, chunk)
    for i, chunk in enumerate(script.get("stdout", [])):
        if i and pause:
            time.sleep(pause)
        raw(sys.stdout, chunk)
    if script.get("hang"):
        hang()
    return int(script.get("exitCode", 0))


def hang():
    while True:
        time.sleep(3600)
