"""`supervise`: the long-running capture under a single-instance lock, and
`status`, a one-shot look at the same report."""
import copy
import datetime
import os
import signal
import threading

from . import sandbox, scenario
from .capture_lock import CaptureLock
from .datafiles import DEFAULT_PROFILE, configured_profiles, read_config, read_json, update_config, write_json_atomic
from .output import json_pretty, log
from .status_report import CaptureState, build


def _supervise_log(folder, line):
    stamp = datetime.datetime.now().astimezone().isoformat(timespec="seconds")
    try:
        with open(os.path.join(folder, "supervise.log"), "a", encoding="utf-8") as f:
            f.write(f"{stamp} {line}\n")
    except OSError:
        pass


def _backfill_paired(folder, config):
    """Installs paired before the field existed get `paired` from their stored token."""
    def fill(cfg):
        if sandbox.has_token(DEFAULT_PROFILE) and cfg.get("savedVariablesPath") and "paired" not in cfg:
            cfg["paired"] = True
        for pid, entry in (cfg.get("profiles") or {}).items():
            if isinstance(entry, dict) and sandbox.has_token(pid) and entry.get("paired") is not True:
                entry["paired"] = True

    probe = copy.deepcopy(config)
    fill(probe)
    if probe != config:
        return update_config(folder, fill)
    return config


def supervise(options, knobs):
    folder = sandbox.data_folder() or os.path.join(sandbox.appdata(), "Quorvane")
    os.makedirs(folder, exist_ok=True)
    lock = CaptureLock(folder)
    holder = lock.acquire()
    if holder is not None:
        log(f"capture already running (pid {holder}); exiting")
        _supervise_log(folder, f"supervise: pid={os.getpid()} found capture running as pid={holder}; exiting")
        return 0

    stopping = threading.Event()

    def stop(signum, _frame):
        # Finish the write in progress, then leave through the loop.
        _supervise_log(folder, f"supervise: pid={os.getpid()} stopped by signal {signum}")
        stopping.set()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    config = _backfill_paired(folder, read_config(folder))  # read once; profile changes need a restart
    profiles = configured_profiles(config)
    log(f"capture started (pid {os.getpid()}), profiles: {', '.join(profiles) or 'none'}")
    _supervise_log(folder, f"supervise: pid={os.getpid()} started, profiles={','.join(profiles) or '-'}")
    state = CaptureState()
    ticks = 0
    try:
        while not stopping.is_set():
            knobs = scenario.load()
            if not lock.still_ours():
                log("capture lock taken over by another daemon; exiting", "warn")
                return 0
            lock.heartbeat()
            write_json_atomic(os.path.join(folder, "status.json"), build(config, knobs, state), "status.json.tmp")
            ticks += 1
            if ticks % 60 == 0:
                log(f"heartbeat {ticks}")
            stopping.wait(max(0.05, float(knobs.get("heartbeatSeconds") or 5)))
        return 0
    finally:
        lock.release()


def status(options, knobs):
    folder = sandbox.data_folder()
    report = read_json(os.path.join(folder, "status.json")) if folder else None
    if not isinstance(report, dict):
        report = build(read_config(folder) if folder else {}, knobs, CaptureState())
    profile = options.get("profile")
    if profile and profile != DEFAULT_PROFILE:
        report = (report.get("profiles") or {}).get(profile) or {}
    json_pretty(report)
    return 0
