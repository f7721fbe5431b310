"""Builds status.json: the top level (the default profile's primary account
plus daemon-wide fields), one slice per configured profile and one slice per
account, from the configuration read at start-up and the scenario knobs."""
import hashlib
import os
import time

from . import sandbox
from .datafiles import DEFAULT_PROFILE, configured_profiles, status_keys

MODULES_BY_PROFILE = {DEFAULT_PROFILE: ("core", "crafting", "world_buffs"), "classic_era": ("core", "world_buffs")}


class CaptureState:
    """What the capture has done so far, per account path."""

    def __init__(self):
        self.synced = {}     # path -> events synced
        self.last_sync = {}  # path -> Unix seconds of the last successful sync

    def tick(self, path, now):
        self.synced[path] = self.synced.get(path, 0) + 1
        self.last_sync[path] = now


def _account(path, key, profile, knobs, state, now):
    error = (knobs.get("accountErrors") or {}).get(key)
    paired = sandbox.has_token(profile)
    server = bool(knobs.get("connected", True))
    if paired and profile in (knobs.get("neverConnects") or []):
        connected, error = False, None
    elif not paired:
        connected, error = False, error or "not paired"
    elif error is None and not os.path.isfile(path):
        connected, error = server, "no_db"
    elif error is None and not server:
        connected, error = False, "guild server unreachable"
    elif error is None:
        connected = True
        state.tick(path, now)
    else:
        connected = error == "no_db" and server
    return {"connected": connected, "lastSyncAt": state.last_sync.get(path), "lastError": error,
            "eventsSyncedTotal": state.synced.get(path, 0), "watermark": 1000 + state.synced.get(path, 0)}


def _modules(profile, config, keys, knobs, cursor):
    degraded = set(knobs.get("degradedModules") or [])
    if profile == DEFAULT_PROFILE:
        selection = config.get("modules")
    else:
        selection = ((config.get("profiles") or {}).get(profile) or {}).get("modules")
    selection = selection if isinstance(selection, dict) else {}
    out = {}
    for name in MODULES_BY_PROFILE.get(profile, ("core",)):
        enabled = name == "core" or selection.get(name) is True
        healthy = name not in degraded
        evidence = {"enabled": enabled, "healthy": healthy, "phase": "streaming" if healthy else "backoff",
                    "deliveryState": "delivered" if healthy else "retrying",
                    "sourceRevision": 7, "cursor": cursor,
                    "digest": hashlib.sha256(f"{profile}:{name}:{cursor}".encode()).hexdigest()[:16],
                    "checkpointStatus": "ok" if healthy else "behind",
                    "terminalCheckpointStatus": "ok", "retryDelayMs": 0 if healthy else 30000,
                    "accounts": {key: {"healthy": healthy} for key in keys}}
        if not healthy:
            evidence["lastError"] = {"code": "source_read_failed", "message": f"{name}: could not read the add-on data"}
        out[name] = evidence
    unhealthy = any(m["enabled"] and not m["healthy"] for m in out.values())
    return out, ("degraded" if unhealthy else "ok")


def _worst(slices):
    if not slices:
        return {"connected": False, "lastSyncAt": None, "lastError": None, "eventsSyncedTotal": 0, "watermark": 0}
    syncs = [s["lastSyncAt"] for s in slices]
    return {"connected": all(s["connected"] for s in slices),
            "lastSyncAt": None if None in syncs else min(syncs),
            "lastError": next((s["lastError"] for s in slices if s["lastError"]), None),
            "eventsSyncedTotal": sum(s["eventsSyncedTotal"] for s in slices),
            "watermark": min(s["watermark"] for s in slices)}


def build(config, knobs, state, now=None):
    now = int(time.time()) if now is None else now
    profiles = {}
    top = None
    for profile, paths in configured_profiles(config).items():
        keys = status_keys(paths)
        accounts = {key: _account(path, key, profile, knobs, state, now) for path, key in zip(paths, keys)}
        slices = list(accounts.values())
        own = slices[0] if profile == DEFAULT_PROFILE and slices else _worst(slices)
        modules, health = _modules(profile, config, keys, knobs, own["watermark"])
        profiles[profile] = {**own, "healthState": health, "modules": modules, "accounts": accounts}
        if profile == DEFAULT_PROFILE:
            top = {**own, "healthState": health, "modules": modules}
    if top is None:
        top = {**_worst([]), "healthState": "ok", "modules": {}}
    return {"daemonVersion": str(knobs.get("daemonVersion")), "addonVersion": str(knobs.get("addonVersion")),
            "updatedAt": int(now - float(knobs.get("staleSeconds") or 0)), **top,
            "repairRequired": repair_required(knobs), "profiles": profiles}


def repair_required(knobs):
    value = knobs.get("repairRequired")
    if value == "until-repaired":
        return not os.path.exists(sandbox.repaired_marker())
    return value is True or value == "true"
