"""The sandbox WoW install tree: seeding it and finding game accounts in it."""
import os
import time

from .datafiles import PROFILES

# Flavour folders that can hold accounts for the add-on; `_classic_` shares the
# anniversary add-on file name.
SCANNED_FLAVOURS = ("_anniversary_", "_classic_", "_classic_era_")
FLAVOUR_FOLDERS = SCANNED_FLAVOURS + ("_retail_",)


def install_root(folder):
    """The install folder for a folder the member picked: the install itself,
    one of its flavour folders, or a folder inside one."""
    folder = os.path.abspath(folder)
    probe = folder
    while True:
        if os.path.basename(probe) in FLAVOUR_FOLDERS:
            return os.path.dirname(probe)
        parent = os.path.dirname(probe)
        if parent == probe:
            return folder
        probe = parent


def seed(root):
    """A small install: two anniversary accounts (one the add-on has never run
    on) and one Classic Era account without its file yet."""
    main_sv = os.path.join(root, "_anniversary_", "WTF", "Account", "MAINACCOUNT", "SavedVariables")
    os.makedirs(main_sv, exist_ok=True)
    with open(os.path.join(main_sv, "Quorvane.lua"), "w", encoding="utf-8") as f:
        f.write("QuorvaneDB = {\n  [\"events\"] = {},\n}\n")
    os.makedirs(os.path.join(root, "_anniversary_", "WTF", "Account", "ALTACCOUNT", "SavedVariables"), exist_ok=True)
    os.makedirs(os.path.join(root, "_classic_era_", "WTF", "Account", "MAINACCOUNT", "SavedVariables"), exist_ok=True)
    for flavour in ("_anniversary_", "_classic_era_"):
        os.makedirs(os.path.join(root, flavour, "Interface", "AddOns"), exist_ok=True)
    # The main account is the one played most recently.
    now = time.time()
    for flavour, age in (("_anniversary_", 86400), ("_classic_era_", 2 * 86400)):
        for account in ("ALTACCOUNT", "MAINACCOUNT"):
            folder = os.path.join(root, flavour, "WTF", "Account", account)
            if flavour == "_anniversary_" and account == "MAINACCOUNT" or not os.path.isdir(folder):
                continue
            for path in (os.path.join(folder, "SavedVariables"), folder):
                os.utime(path, (now - age, now - age))


def ensure_tree(knobs):
    root = knobs["wowRoot"]
    if not os.path.isdir(root) and knobs["seedWow"]:
        seed(root)
    return root


def _activity(path):
    try:
        return os.stat(path).st_mtime
    except OSError:
        return 0.0


def find_accounts(root, flavour, file_name):
    """[(savedVariablesPath, exists)] of one flavour, newest activity first."""
    base = os.path.join(root, flavour, "WTF", "Account")
    try:
        names = sorted(os.listdir(base))
    except OSError:
        return []
    found = []
    for name in names:
        account = os.path.join(base, name)
        if name == "SavedVariables" or not os.path.isdir(account):
            continue
        sv = os.path.join(account, "SavedVariables", file_name)
        exists = os.path.isfile(sv)
        when = max(_activity(account), _activity(os.path.dirname(sv)), _activity(sv) if exists else 0.0)
        found.append((sv, exists, when))
    found.sort(key=lambda item: -item[2])
    return [(path, exists) for path, exists, _ in found]


def profile_accounts(root, profile_id):
    meta = PROFILES[profile_id]
    return find_accounts(root, meta["flavorFolder"], meta["savedVariablesFile"])


def addons_dir_of(sv_path):
    """<flavour>/Interface/AddOns for a SavedVariables path, or None."""
    parts = sv_path.split(os.sep)
    if "WTF" not in parts:
        return None
    last = len(parts) - 1 - parts[::-1].index("WTF")
    if last == 0:
        return None
    return os.sep.join(parts[:last] + ["Interface", "AddOns"])
