"""One-shot setup subcommands: finding WoW, repairing profiles, stub files,
autostart, retirement and purge."""
import os
import shutil
import sys

from . import sandbox, wow
from .datafiles import DEFAULT_PROFILE, PROFILES, read_config, update_config
from .output import json_line, json_pretty, log


def _root(options, knobs):
    tree = wow.ensure_tree(knobs)
    return wow.install_root(options["root"]) if options.get("root") else tree


def detect_wow(options, knobs):
    root = _root(options, knobs)
    log(f"scanning {root}")
    candidates, fresh, entries = [], [], []
    for flavour in ("_anniversary_", "_classic_"):
        for path, exists in wow.find_accounts(root, flavour, "Quorvane.lua"):
            (candidates if exists else fresh).append(path)
            entries.append({"path": path, "fresh": not exists})
    era = []
    for path, exists in wow.find_accounts(root, "_classic_era_", "QuorvaneEra.lua"):
        other = os.path.join(os.path.dirname(path), "Quorvane.lua")
        era.append({"primary": path, "account": os.path.basename(os.path.dirname(os.path.dirname(path))),
                    "files": {"QuorvaneEra.lua": exists, "Quorvane.lua": os.path.isfile(other)}})
    log(f"found {len(entries)} account(s), {len(era)} Classic Era account(s)")
    json_pretty({"root": root, "candidates": candidates, "fresh": fresh, "entries": entries, "era": era})
    return 0


def _plan(root):
    """Profile id -> [(path, exists)] for every profile with accounts."""
    return {pid: found for pid in PROFILES if (found := wow.profile_accounts(root, pid))}


def repair_plan(options, knobs):
    root = _root(options, knobs)
    if not os.path.isdir(root):
        json_line({"ok": False, "error": f"WoW folder not found: {root}"})
        return 1
    log(f"planning repair for {root}")
    plan = _plan(root)
    details = [{"profileId": pid, "primaryPath": found[0][0], "fresh": not found[0][1],
                "accountId": os.path.basename(os.path.dirname(os.path.dirname(found[0][0]))),
                "installRoot": root} for pid, found in plan.items()]
    profiles = {pid: {"displayName": PROFILES[pid]["displayName"], "accountCount": len(found)}
                for pid, found in plan.items()}
    json_pretty({"ok": True, "error": None, "details": details, "summary": {"profiles": profiles}})
    return 0


def repair_apply(options, knobs):
    root = _root(options, knobs)
    if not os.path.isdir(root):
        json_line({"ok": False, "error": f"WoW folder not found: {root}"})
        return 1
    folder = sandbox.data_folder() or sandbox.appdata()
    plan = _plan(root)

    def rebuild(config):
        profiles = config.get("profiles") if isinstance(config.get("profiles"), dict) else {}
        for pid, found in plan.items():
            entry = dict(profiles.get(pid) or {})
            known = [a.get("savedVariablesPath") for a in entry.get("accounts") or [] if isinstance(a, dict)]
            known = [p for p in known if isinstance(p, str) and os.path.exists(os.path.dirname(p))]
            paths = known + [p for p, _ in found if p not in known]
            entry["accounts"] = [{"savedVariablesPath": p} for p in paths]
            entry["savedVariablesPath"] = paths[0]
            entry.setdefault("manageAddons", True)
            entry.setdefault("modules", {})
            entry["paired"] = entry.get("paired") is True or (pid == DEFAULT_PROFILE and config.get("paired") is True)
            profiles[pid] = entry
            if pid == DEFAULT_PROFILE:
                config["savedVariablesPath"] = paths[0]
        config["profiles"] = profiles

    unlinks = set(knobs.get("repairUnlinks") or [])

    def rebuild_and_unlink(config):
        rebuild(config)
        # A repair that lost a profile's link: its token and `paired` go.
        for pid in unlinks & set(plan):
            config["profiles"][pid]["paired"] = False
            if pid == DEFAULT_PROFILE:
                config["paired"] = False
            token = sandbox.token_path(pid)
            if os.path.exists(token):
                os.remove(token)

    log(f"repairing game-folder settings from {root}")
    config = update_config(folder, rebuild_and_unlink)
    marker = sandbox.repaired_marker()
    os.makedirs(os.path.dirname(marker), exist_ok=True)
    with open(marker, "w", encoding="utf-8") as f:
        f.write(f"{root}\n")
    summary = {pid: {"accountCount": len(config["profiles"][pid]["accounts"]),
                     "paired": config["profiles"][pid]["paired"]} for pid in plan}
    json_pretty({"ok": True, "error": None, "summary": {"profiles": summary}})
    return 0


def profile_manifest(options, knobs):
    json_pretty({"profiles": [{"id": pid, **meta} for pid, meta in PROFILES.items()]})
    return 0


def init_saved_variables(options, knobs):
    path = options["path"]
    name = os.path.basename(path)
    sv_folder = os.path.dirname(path)
    if name not in ("Quorvane.lua", "QuorvaneEra.lua") or os.path.basename(sv_folder) != "SavedVariables":
        json_line({"ok": False, "error": f"not a Quorvane SavedVariables path: {path}"})
        return 1
    if not os.path.isdir(os.path.dirname(sv_folder)):
        json_line({"ok": False, "error": f"account folder does not exist: {os.path.dirname(sv_folder)}"})
        return 1
    if os.path.exists(path):
        json_line({"ok": True, "created": False, "path": path})
        return 0
    os.makedirs(sv_folder, exist_ok=True)
    with open(path, "x", encoding="utf-8"):
        pass
    log(f"created stub {path}")
    json_line({"ok": True, "created": True, "path": path})
    return 0


def register_autostart(options, knobs):
    marker = knobs["autostartMarker"]
    os.makedirs(os.path.dirname(marker), exist_ok=True)
    with open(marker, "w", encoding="utf-8") as f:
        f.write(f"\"{os.path.realpath(sys.argv[0])}\" supervise\n")
    log(f"autostart entry written: {marker}")
    json_line({"ok": True})
    return 0


def unregister_autostart(options, knobs):
    marker = knobs["autostartMarker"]
    existed = os.path.exists(marker)
    if existed:
        os.remove(marker)
    json_line({"ok": True, "removed": existed})
    return 0


def retirement_status(options, knobs):
    state = knobs.get("retirement") or "auto"
    if state == "offline":
        log("could not reach the guild server: connection timed out", "warn")
        return 1
    if state == "auto":
        state = "owner" if sandbox.any_token() else "unpaired"
    folder = sandbox.data_folder()
    config = read_config(folder) if folder else {}
    from .datafiles import configured_profiles
    profiles = {pid: (state if state != "owner" or sandbox.has_token(pid) else "unpaired")
                for pid in configured_profiles(config)}
    json_line({"state": state, "profiles": profiles})
    return 0


def purge(options, knobs):
    removed = []
    tokens = os.path.join(sandbox.sim_state_folder(), "tokens")
    if os.path.isdir(tokens):
        shutil.rmtree(tokens)
        removed.append("token")
    if os.path.exists(knobs["autostartMarker"]):
        os.remove(knobs["autostartMarker"])
        removed.append("autostart")
    folder = sandbox.data_folder()
    if folder and os.path.isdir(folder):
        # sim.json is the simulator's scenario, not the daemon's data: it stays.
        for name in os.listdir(folder):
            if name == "sim.json":
                continue
            target = os.path.join(folder, name)
            shutil.rmtree(target) if os.path.isdir(target) and not os.path.islink(target) else os.remove(target)
        removed.append("appdata")
    log("purged stored token, autostart entry and app data")
    json_line({"ok": True, "removed": removed})
    return 0
