"""Where the simulated daemon keeps things.

The data folder is $APPDATA/Quorvane, exactly as the host resolves it. The
simulator's own state (stored tokens, the default WoW tree, the autostart
marker) lives beside it in $APPDATA/QuorvaneSim, so one sandbox APPDATA
holds everything and nothing outside it is touched.
"""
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
