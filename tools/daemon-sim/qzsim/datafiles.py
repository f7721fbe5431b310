"""config.json and status.json: reading, atomic writing, profiles and account keys."""
import json
import os

PROFILES = {
    "anniversary": {"displayName": "Anniversary (TBC)", "flavorFolder": "_anniversary_",
                    "savedVariablesFile": "Quorvane.lua"},
    "classic_era": {"displayName": "Classic Era", "flavorFolder": "_classic_era_",
                    "savedVariablesFile": "QuorvaneEra.lua"},
}
DEFAULT_PROFILE = "anniversary"


def read_json(path):
    """The parsed file, or None when it is missing, empty or not JSON. A
    leading byte-order mark (the daemon may write one) is read past."""
    try:
        with open(path, encoding="utf-8-sig") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError):
        return None
    if not text.strip():
        return None
    try:
        return json.loads(text)
    except ValueError:
        return None


def write_json_atomic(path, value, tmp_name):
    """Writes the whole file beside itself, then renames it into place."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = os.path.join(os.path.dirname(path), tmp_name)
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(json.dumps(value, indent=2) + "\n")
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)


def config_path(folder):
    return os.path.join(folder, "config.json")


def read_config(folder):
    value = read_json(config_path(folder))
    return value if isinstance(value, dict) else {}


def update_config(folder, change):
    """Re-reads config.json, applies `change` to it and writes it back,
    keeping every key the change does not touch. The daemon's temporary file
    is its own, never the page's config.json.tmp."""
    config = read_config(folder)
    change(config)
    write_json_atomic(config_path(folder), config, "config.json.daemon-tmp")
    return config


def configured_profiles(config):
    """Profile id -> list of account paths, in configuration order."""
    out = {}
    profiles = config.get("profiles") if isinstance(config.get("profiles"), dict) else {}
    top_path = config.get("savedVariablesPath")
    if isinstance(top_path, str) and top_path or DEFAULT_PROFILE in profiles:
        out[DEFAULT_PROFILE] = []
    for pid in profiles:
        out.setdefault(pid, [])
    for pid in out:
        entry = profiles.get(pid) if isinstance(profiles.get(pid), dict) else {}
        accounts = [a.get("savedVariablesPath") for a in entry.get("accounts") or []
                    if isinstance(a, dict) and isinstance(a.get("savedVariablesPath"), str)]
        if not accounts and isinstance(entry.get("savedVariablesPath"), str) and entry["savedVariablesPath"]:
            accounts = [entry["savedVariablesPath"]]
        if not accounts and pid == DEFAULT_PROFILE and isinstance(top_path, str) and top_path:
            accounts = [top_path]
        out[pid] = accounts
    return out


def account_key(path):
    """The folder after WTF/Account, or "" for a path without that shape."""
    parts = [p for p in path.replace("\\", "/").split("/")]
    last_wtf = max((i for i, p in enumerate(parts) if p == "WTF"), default=-1)
    if last_wtf < 0 or last_wtf + 2 >= len(parts) or parts[last_wtf + 1] != "Account":
        return ""
    return parts[last_wtf + 2]


def fnv1a_utf16(text):
    h = 0x811C9DC5
    data = text.encode("utf-16-le")
    for i in range(0, len(data), 2):
        h ^= data[i] | (data[i + 1] << 8)
        h = (h * 0x01000193) & 0xFFFFFFFF
    return h


def status_keys(paths):
    """Account key per path; paths that share a key get key@fnv-hash."""
    keys = [account_key(p) for p in paths]
    out = []
    for path, key in zip(paths, keys):
        if keys.count(key) > 1:
            norm = path.replace("\\", "/").lower()
            out.append(f"{key}@{fnv1a_utf16(norm):08x}")
        else:
            out.append(key)
    return out
