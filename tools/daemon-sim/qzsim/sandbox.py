"""Where the simulated daemon keeps things.

The data folder is $APPDATA/Quorvane, exactly as the host resolves it. The
simulator's own state (stored tokens, the default WoW tree, the autostart
marker) lives beside it in $APPDATA/QuorvaneSim, so one sandbox APPDATA
holds everything and nothing outside it is touched.
"""
import json
import os
import sys


def appdata():
    value = os.environ.get("APPDATA")
    if not value:
        print("error: APPDATA: environment variable not found", file=sys.stderr)
        sys.exit(2)
    return value


def data_folder():
    value = os.environ.get("APPDATA")
    return os.path.join(value, "Quorvane") if value else None


def sim_state_folder():
    return os.path.join(appdata(), "QuorvaneSim")


def token_path(profile):
    return os.path.join(sim_state_folder(), "tokens", f"{profile}.token")


def has_token(profile):
    return os.path.isfile(token_path(profile))


def any_token():
    folder = os.path.join(sim_state_folder(), "tokens")
    try:
        return any(name.endswith(".token") for name in os.listdir(folder))
    except OSError:
        return False


def repaired_marker():
    """Written by a successful repair apply; clears `repairRequired: until-repaired`."""
    return os.path.join(sim_state_folder(), "repaired")


def record_invocation(argv):
    """Appends the command line (one JSON list per line) to invocations.log
    in the simulator's state folder, so tests can check what was run.
    Best-effort: a sandbox without APPDATA or a write error records nothing."""
    value = os.environ.get("APPDATA")
    if not value:
        return
    folder = os.path.join(value, "QuorvaneSim")
    try:
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "invocations.log"), "a", encoding="utf-8") as f:
            f.write(json.dumps(list(argv)) + "\n")
    except OSError:
        pass


def leaked_helpers_path():
    """Where `leak-output` helpers' process ids are listed, one a line."""
    return os.path.join(sim_state_folder(), "leaked-helpers")


def leaked_helper_ends():
    """The folder where `leak-output` helpers write how they ended ({pid}.end)."""
    folder = os.path.join(sim_state_folder(), "leaked-helper-ends")
    os.makedirs(folder, exist_ok=True)
    return folder


def record_leaked_helper(pid):
    """Appends a `leak-output` helper's process id, so tests can watch and end it."""
    try:
        os.makedirs(sim_state_folder(), exist_ok=True)
        with open(leaked_helpers_path(), "a", encoding="utf-8") as f:
            f.write(f"{pid}\n")
    except OSError:
        pass
