"""The add-on module manifest, installing add-ons and reporting what is installed."""
import os
import shutil

from . import sandbox
from .datafiles import DEFAULT_PROFILE, read_config
from .output import json_line, json_pretty, log

ADDON_VERSION = "1.4.0"

# The core add-on of each flavour is implicit: always installed, never a row.
CORE = {"tbc": "Quorvane", "era": "QuorvaneEra"}

MODULES = [
    {"id": "raid_log", "name": "Raid Log", "desc": "Records boss kills and attendance for the guild bot.",
     "required": True, "channel": "stable", "distribution": "zevovevor", "folder": "Quorvane_RaidLog"},
    {"id": "crafting", "name": "Crafting", "desc": "Shares your professions and recipes with the guild.",
     "channel": "beta", "distribution": "zevovevor", "folder": "Quorvane_Crafting"},
    {"id": "world_buffs", "name": "World Buffs", "desc": "Posts world buff timers to the guild's channel.",
     "channel": "alpha", "distribution": "zevovevor", "folder": "Quorvane_WorldBuffs"},
    {"id": "loot_council", "name": "Loot Council", "desc": "Loot votes from the raid frame.",
     "comingSoon": True, "channel": "stable", "distribution": "zevovevor", "folder": "Quorvane_LootCouncil"},
    {"id": "meter_bridge", "name": "Damage Meter Bridge", "desc": "Shares your meter's fight summaries.",
     "channel": "stable", "distribution": "curseforge", "folder": "QuorvaneMeterBridge"},
    {"id": "era_raid_log", "name": "Raid Log", "desc": "Records boss kills and attendance in Classic Era.",
     "required": True, "channel": "stable", "distribution": "zevovevor", "folder": "QuorvaneEra_RaidLog",
     "flavor": "era"},
    {"id": "era_world_buffs", "name": "World Buffs", "desc": "World buff timers for Classic Era.",
     "channel": "beta", "distribution": "zevovevor", "folder": "QuorvaneEra_WorldBuffs", "flavor": "era"},
]


def _flavor(profile):
    return "era" if profile == "classic_era" else "tbc"


def _selection(profile):
    folder = sandbox.data_folder()
    config = read_config(folder) if folder else {}
    if profile == DEFAULT_PROFILE:
        modules = config.get("modules")
    else:
        entry = (config.get("profiles") or {}).get(profile) or {}
        modules = entry.get("modules") if isinstance(entry, dict) else None
    return modules if isinstance(modules, dict) else {}


def _installed(addons_dir, folder):
    """(installed, version, channel) read from the add-on's .toc file."""
    toc = os.path.join(addons_dir, folder, f"{folder}.toc")
    try:
        with open(toc, encoding="utf-8") as f:
            fields = dict(line[3:].split(":", 1) for line in f if line.startswith("## ") and ":" in line)
    except OSError:
        return False, None, None
    fields = {k.strip(): v.strip() for k, v in fields.items()}
    return True, fields.get("Version"), fields.get("X-Channel")


def _write_addon(addons_dir, folder, title, channel):
    os.makedirs(os.path.join(addons_dir, folder), exist_ok=True)
    with open(os.path.join(addons_dir, folder, f"{folder}.toc"), "w", encoding="utf-8") as f:
        f.write(f"## Title: {title}\n## Version: {ADDON_VERSION}\n## X-Channel: {channel}\n"
                "## X-Quorvane-Managed: 1\n")


def _check_dir(addons_dir):
    flavour_folder = os.path.dirname(os.path.dirname(os.path.abspath(addons_dir)))
    if not os.path.isdir(flavour_folder):
        json_line({"error": f"AddOns folder not found: {addons_dir}"})
        return False
    return True


def install_addons(options, knobs):
    addons_dir = options["addons_dir"]
    profile = options.get("profile") or DEFAULT_PROFILE
    if not _check_dir(addons_dir):
        return 1
    flavor = _flavor(profile)
    selection = _selection(profile)
    installed, removed = [], []
    core = CORE[flavor]
    if _installed(addons_dir, core)[1] != ADDON_VERSION:
        _write_addon(addons_dir, core, core, "stable")
        installed.append(core)
    guidance = []
    for module in MODULES:
        if module.get("flavor", "tbc") != flavor:
            continue
        if module["distribution"] == "curseforge":
            # Installed through CurseForge, never by the daemon: guidance
            # until the member has it.
            if not _installed(addons_dir, module["folder"])[0]:
                guidance.append({"provider": "CurseForge", "folder": module["folder"]})
            continue
        want = module.get("required") or (selection.get(module["id"]) is True and not module.get("comingSoon"))
        present, version, _ = _installed(addons_dir, module["folder"])
        if want and version != ADDON_VERSION:
            _write_addon(addons_dir, module["folder"], module["name"], module["channel"])
            installed.append(module["folder"])
        elif not want and present:
            shutil.rmtree(os.path.join(addons_dir, module["folder"]))
            removed.append(module["folder"])
    log(f"add-ons for {profile}: {len(installed)} installed, {len(removed)} removed")
    json_pretty({"ok": True, "installed": installed, "removed": removed, "publicGuidance": guidance})
    return 0


def addon_status(options, knobs):
    addons_dir = options["addons_dir"]
    profile = options.get("profile") or DEFAULT_PROFILE
    selection = _selection(profile)
    entries = []
    core = CORE[_flavor(profile)]
    present, version, channel = _installed(addons_dir, core)
    entries.append({"kind": "core", "id": "core", "name": core, "folder": core, "required": True,
                    "installed": present, "installedVersion": version, "installedChannel": channel})
    for module in MODULES:
        present, version, channel = _installed(addons_dir, module["folder"])
        entry = {"kind": "module", **module, "required": module.get("required", False),
                 "comingSoon": module.get("comingSoon", False), "selected": selection.get(module["id"]) is True,
                 "installed": present, "installedVersion": version, "installedChannel": channel,
                 "bundled": module["distribution"] != "curseforge"}
        entries.append(entry)
    # One entry per line, inside one list.
    import json
    print("[\n" + ",\n".join("  " + json.dumps(e) for e in entries) + "\n]", flush=True)
    return 0


def list_modules(options, knobs):
    json_pretty({"modules": MODULES})
    return 0
