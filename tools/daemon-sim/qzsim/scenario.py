"""Scenario knobs: sim.json in the data folder, overridden by QZ_SIM_* variables.

Every knob has a default that behaves like a healthy, reachable guild server.
A bundle's build may place build-defaults.json beside the daemon program
(the version the program was built as, so the simulated daemon reports the
same version as the program beside it); those values replace the defaults
below and give way to sim.json and the variables.
"""
import json
import os

from .sandbox import data_folder, sim_state_folder

DEFAULTS = {
    "wowRoot": None,            # default: <sim state>/World of Warcraft
    "seedWow": True,            # create a small install tree when wowRoot is missing
    "autostartMarker": None,    # default: <sim state>/autostart/quorvane-daemon.autostart
    "pairing": "approve",       # approve | refuse | retire | silent
    "pairDelaySeconds": 3.0,    # time the member takes to approve (or refuse)
    "pairCode": "QZV-7K4M",
    "retirement": "auto",       # auto | owner | retired | unpaired | offline
    "faults": {},               # subcommand -> hang | silent | non-utf8 | garbage | fail | flood | flood-line | leak-output
    "failMessage": "simulated failure",
    "failExitCode": 1,
    "floodBytes": 50 * 1024 * 1024,  # log text a `flood` or `flood-line` fault prints first
    "leakSeconds": 3600.0,      # how long a `leak-output` fault's child holds the output open
    "leakWriteMs": 0.0,         # how often that child writes a line meanwhile (0: never)
    "scripted": {},             # subcommand -> exact output script (see README)
    "connected": True,
    "accountErrors": {},        # account key -> lastError text (e.g. no_db)
    "staleSeconds": 0,          # write updatedAt this many seconds in the past
    "degradedModules": [],      # module names reported unhealthy
    "repairRequired": False,    # true | false | "until-repaired" (cleared by a successful repair apply)
    "repairUnlinks": [],        # profile ids a repair apply leaves unlinked
    "neverConnects": [],        # profile ids whose accounts never connect (no error, no sync)
    "heartbeatSeconds": 5.0,
    "daemonVersion": "1.4.2",
    "addonVersion": "1.4.0",
    "endpoint": "https://raid.quorvane.example",
}

_ENV = {
    "wowRoot": ("QZ_SIM_WOW_ROOT", str),
    "seedWow": ("QZ_SIM_SEED_WOW", "bool"),
    "autostartMarker": ("QZ_SIM_AUTOSTART_MARKER", str),
    "pairing": ("QZ_SIM_PAIRING", str),
    "pairDelaySeconds": ("QZ_SIM_PAIR_DELAY", float),
    "pairCode": ("QZ_SIM_PAIR_CODE", str),
    "retirement": ("QZ_SIM_RETIREMENT", str),
    "faults": ("QZ_SIM_FAULTS", "map"),
    "failMessage": ("QZ_SIM_FAIL_MESSAGE", str),
    "failExitCode": ("QZ_SIM_FAIL_EXIT", int),
    "floodBytes": ("QZ_SIM_FLOOD_BYTES", int),
    "leakSeconds": ("QZ_SIM_LEAK_SECONDS", float),
    "leakWriteMs": ("QZ_SIM_LEAK_WRITE_MS", float),
    "connected": ("QZ_SIM_CONNECTED", "bool"),
    "accountErrors": ("QZ_SIM_ACCOUNT_ERRORS", "map"),
    "staleSeconds": ("QZ_SIM_STALE_SECONDS", float),
    "degradedModules": ("QZ_SIM_DEGRADED_MODULES", "list"),
    "repairRequired": ("QZ_SIM_REPAIR_REQUIRED", "repair"),
    "repairUnlinks": ("QZ_SIM_REPAIR_UNLINKS", "list"),
    "neverConnects": ("QZ_SIM_NEVER_CONNECTS", "list"),
    "heartbeatSeconds": ("QZ_SIM_HEARTBEAT_SECONDS", float),
    "daemonVersion": ("QZ_SIM_DAEMON_VERSION", str),
}


def _parse_env(raw, kind):
    if kind == "repair":
        value = raw.strip().lower()
        return "until-repaired" if value == "until-repaired" else value in ("1", "true", "yes", "on")
    if kind == "bool":
        return raw.strip().lower() in ("1", "true", "yes", "on")
    if kind == "list":
        return [item.strip() for item in raw.split(",") if item.strip()]
    if kind == "map":
        # "a=b,c=d"
        out = {}
        for item in raw.split(","):
            if "=" in item:
                key, value = item.split("=", 1)
                out[key.strip()] = value.strip()
        return out
    return kind(raw)


BUILD_DEFAULTS_FILE = "build-defaults.json"


def build_defaults_path():
    """build-defaults.json in the folder of the daemon program (the parent of qzsim/)."""
    return os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), BUILD_DEFAULTS_FILE)


def _read_knob_file(path, what):
    """The object in a knob file; {} when it is missing, unreadable (reported) or not an object."""
    if not path or not os.path.isfile(path):
        return {}
    try:
        with open(path, encoding="utf-8") as f:
            value = json.load(f)
    except (OSError, ValueError) as err:
        import sys
        print(f"warning: ignoring unreadable {what}: {err}", file=sys.stderr)
        return {}
    return value if isinstance(value, dict) else {}


def sim_file_path():
    folder = data_folder()
    return os.path.join(folder, "sim.json") if folder else None


def load():
    """The knobs in force now: defaults, build defaults, sim.json, variables.
    A broken knob file is reported and ignored."""
    knobs = dict(DEFAULTS)
    knobs.update(_read_knob_file(build_defaults_path(), BUILD_DEFAULTS_FILE))
    knobs.update(_read_knob_file(sim_file_path(), "sim.json"))
    for key, (var, kind) in _ENV.items():
        raw = os.environ.get(var)
        if raw is not None:
            knobs[key] = _parse_env(raw, kind)
    state = sim_state_folder()
    if not knobs["wowRoot"]:
        knobs["wowRoot"] = os.path.join(state, "World of Warcraft")
    if not knobs["autostartMarker"]:
        knobs["autostartMarker"] = os.path.join(state, "autostart", "quorvane-daemon.autostart")
    return knobs
