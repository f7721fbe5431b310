"""`pair`: one JSON object per line while the member authorises on the connect page."""
import os
import time

from . import sandbox
from .datafiles import DEFAULT_PROFILE, update_config
from .output import hang, json_line, log


def record_paired(profile, endpoint):
    """Stores the token and sets `paired` in config.json, keeping every other key."""
    token = sandbox.token_path(profile)
    os.makedirs(os.path.dirname(token), exist_ok=True)
    with open(token, "w", encoding="utf-8") as f:
        f.write(f"sim-token-{profile}-{int(time.time())}\n")

    def mark(config):
        profiles = config.get("profiles")
        if profile == DEFAULT_PROFILE:
            config["paired"] = True
            if isinstance(profiles, dict) and isinstance(profiles.get(profile), dict):
                profiles[profile]["paired"] = True
        else:
            if not isinstance(profiles, dict):
                profiles = config["profiles"] = {}
            entry = profiles.get(profile)
            if not isinstance(entry, dict):
                entry = profiles[profile] = {}
            entry["paired"] = True
        config.setdefault("endpoint", endpoint)

    update_config(sandbox.data_folder() or os.path.join(sandbox.appdata(), "Quorvane"), mark)


def pair(options, knobs):
    profile = options.get("profile") or DEFAULT_PROFILE
    mode = knobs.get("pairing", "approve")
    if mode == "silent":
        hang()
    code = str(knobs.get("pairCode"))
    endpoint = str(knobs.get("endpoint"))
    log(f"requesting a pairing code for {profile}")
    json_line({"event": "pairing_started", "code": code, "verification_url": f"{endpoint}/connect",
               "expires_in": 600, "profile": profile})
    print("", flush=True)
    log("waiting for authorization on the connect page")
    time.sleep(max(0.0, float(knobs.get("pairDelaySeconds", 0))))
    if mode == "refuse":
        json_line({"event": "error", "ok": False, "status": "The code was declined on the connect page.",
                   "error": "access_denied"})
        return 1
    if mode == "retire":
        json_line({"event": "retired", "ok": False, "status": "retired"})
        return 1
    record_paired(profile, endpoint)
    json_line({"event": "paired", "ok": True, "profile": profile})
    return 0
