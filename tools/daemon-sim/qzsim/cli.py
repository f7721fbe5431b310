"""Command line: one subcommand and its options, then the scenario's faults."""
import os
import subprocess
import sys

from . import addons, pairing, sandbox, scenario, setup_commands, supervise
from .output import fail, hang, log, play_script

# name -> (handler, required options, optional options)
SUBCOMMANDS = {
    "detect-wow": (setup_commands.detect_wow, (), ("--root",)),
    "profile-repair-plan": (setup_commands.repair_plan, (), ("--root",)),
    "profile-repair-apply": (setup_commands.repair_apply, (), ("--root",)),
    "profile-manifest": (setup_commands.profile_manifest, (), ()),
    "init-saved-variables": (setup_commands.init_saved_variables, ("--path",), ()),
    "install-addons": (addons.install_addons, ("--addons-dir",), ("--profile",)),
    "addon-status": (addons.addon_status, ("--addons-dir",), ("--profile",)),
    "list-modules": (addons.list_modules, (), ()),
    "register-autostart": (setup_commands.register_autostart, (), ()),
    "unregister-autostart": (setup_commands.unregister_autostart, (), ()),
    "retirement-status": (setup_commands.retirement_status, (), ()),
    "purge": (setup_commands.purge, (), ()),
    "pair": (pairing.pair, (), ("--profile",)),
    "status": (supervise.status, (), ("--profile",)),
    "supervise": (supervise.supervise, (), ()),
}

USAGE = "Usage: quorvane-daemon.exe <COMMAND> [OPTIONS]\n\nCommands:\n" + "".join(
    f"  {name}\n" for name in SUBCOMMANDS)


def parse_options(name, argv, required, optional):
    options = {}
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg not in required and arg not in optional:
            raise ValueError(f"unexpected argument '{arg}' found\n\n{USAGE}")
        if i + 1 >= len(argv):
            raise ValueError(f"a value is required for '{arg} <VALUE>' but none was supplied")
        options[arg[2:].replace("-", "_")] = argv[i + 1]
        i += 2
    missing = [opt for opt in required if opt[2:].replace("-", "_") not in options]
    if missing:
        raise ValueError("the following required arguments were not provided:\n  "
                         + "\n  ".join(f"{opt} <{opt[2:].upper().replace('-', '_')}>" for opt in missing))
    return options


# The `leak-output` helper: argv[1] seconds of life, a line every argv[2] ms
# (0: quiet). It writes how it ended to {its pid}.end in the folder argv[3]:
# "cut off" when a write failed (its reader had closed the pipe), "ran out"
# at the end of its time.
LEAK_HELPER = """import os, sys, time
end = time.monotonic() + float(sys.argv[1])
gap = float(sys.argv[2]) / 1000.0
how = "ran out"
while True:
    left = end - time.monotonic()
    if left <= 0:
        break
    if gap > 0:
        try:
            sys.stdout.write("[debug] helper still running\\n")
            sys.stdout.flush()
        except OSError:
            how = "cut off"
            break
    time.sleep(min(gap, left) if gap > 0 else left)
record = os.path.join(sys.argv[3], f"{os.getpid()}.end")
with open(record + ".tmp", "w", encoding="utf-8") as f:
    f.write(how)
os.replace(record + ".tmp", record)
os._exit(0)
"""


def apply_fault(name, knobs):
    """Returns an exit code when a fault replaces the subcommand, else None."""
    script = (knobs.get("scripted") or {}).get(name)
    if isinstance(script, dict):
        return play_script(script)
    fault = (knobs.get("faults") or {}).get(name)
    if fault == "hang":
        log(f"{name}: waiting for the guild server")
        hang()
    if fault == "silent":
        return 0
    if fault == "garbage":
        sys.stdout.write("}{ ][ [warn] {not json: at all] \x07 {\"unterminated\": \n")
        sys.stdout.flush()
        return 0
    if fault == "fail":
        return fail(str(knobs.get("failMessage")), int(knobs.get("failExitCode", 1)))
    if fault in ("flood", "flood-line"):
        # Log text far beyond any real run's (for flood-line one line that
        # never ends), then the ordinary output.
        line = b"[debug] " + b"." * 119 + b"\n" if fault == "flood" else b"." * 128
        left = int(knobs.get("floodBytes") or 0)
        block = line * 512
        while left > 0:
            chunk = block[:left]
            sys.stdout.buffer.write(chunk)
            left -= len(chunk)
        sys.stdout.buffer.flush()
    if fault == "leak-output":
        # A helper that inherits standard output and error and outlives the
        # run, as a daemon that starts a background process carelessly would:
        # the run ends, its output stays open. With `leakWriteMs` it also
        # writes a line that often; a write to a pipe the host has closed
        # ends it.
        ends = sandbox.leaked_helper_ends()
        helper = subprocess.Popen([sys.executable, "-c", LEAK_HELPER,
                                   str(float(knobs.get("leakSeconds") or 0)), str(float(knobs.get("leakWriteMs") or 0)),
                                   ends],
                                  stdin=subprocess.DEVNULL, start_new_session=True)
        sandbox.record_leaked_helper(helper.pid)
    if fault == "non-utf8":
        # A log line in a legacy code page before the ordinary output.
        sys.stdout.buffer.write(b"[info] reading account \xff\xfe\xe9t\xe9\n")
        sys.stdout.buffer.flush()
    return None


def main(argv):
    sandbox.record_invocation(argv)
    if not argv:
        sys.stderr.write(USAGE)
        return 2
    name, rest = argv[0], argv[1:]
    if name not in SUBCOMMANDS:
        return fail(f"unrecognized subcommand '{name}'\n\n{USAGE}", 2)
    handler, required, optional = SUBCOMMANDS[name]
    try:
        options = parse_options(name, rest, required, optional)
    except ValueError as err:
        return fail(str(err), 2)
    knobs = scenario.load()
    code = apply_fault(name, knobs)
    if code is not None:
        return code
    try:
        return handler(options, knobs) or 0
    except KeyboardInterrupt:
        return 130
    except BrokenPipeError:
        return 141
    except OSError as err:
        return fail(f"{name}: {err}")
