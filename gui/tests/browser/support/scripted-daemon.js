// One scripted daemon for the page's browser tests. A scenario says what
// the daemon has written (status.json, config.json, its logs), what each
// daemon run and host command answers, and which events a run sends over
// time; `scriptedDaemonShell(scenario)` turns it into the fake shell's
// options (page-side source text), so the page talks to it through the
// real bridge and the fake shell checked against the host's command table.
//
// Inside the page the scenario lives on as `globalThis.__sim`: a test
// changes it mid-run (`__sim.status = …`, `__sim.runs['detect-wow'] = …`,
// or from Node with `updateScenario`), and answers held with `hold()` are
// let go with `__sim.release(name, answer)`.
//
// Scenario fields (all optional):
// - `status`, `config`: the files (an object is written as JSON, text as it
//   is, null or absent for no file). A config write stores the parsed object.
// - `timeline`: [{ atMs, status, everySec, config }, …] in time order: what
//   the daemon writes from the page's clock time `atMs` on. The phase's
//   `status` (an object, or null for no file) is written at `atMs` and, with
//   `everySec`, again every that many seconds, as a running daemon does;
//   each write stamps its time (whole seconds) into `updatedAt`, and into
//   `lastSyncAt` where the status has one. Without `everySec` it is written
//   once (a daemon that hung or quit after it). A phase's `config`, where it
//   has one, replaces config.json when the phase begins. Before the first
//   phase, `status` and `config` are as given; from then on the phase in
//   force decides status.json, whatever a test sets meanwhile.
// - `logs`: { [log name]: text }, or one text for every log.
// - `runs`: { [daemon subcommand]: answer }. An object answer is printed as
//   JSON, text as it is. `byOption(option, table, otherwise)` answers by the
//   value of one option (e.g. `--root`).
// - `chatter`: a log line the daemon prints before every answer.
// - `strict`: a run with no answer in `runs` fails ("unexpected daemon
//   run"); otherwise it prints {"ok":true}. A subcommand the page's own table
//   does not hold always fails.
// - `calls`: { [host command]: answer } overrides the built-in answer of any
//   other host command (returned as it is, not printed).
// - `events`: { [host command]: [{ afterMs, send: [[event, payload], …] }, …] }:
//   what the command sends once it is called, step by step, each step
//   `afterMs` after the one before; `pairing()` writes a pairing run's.
// - `picks`: the folders the folder picker answers in turn (null: cancel);
//   `desktop`: the Desktop folder diagnostics are saved to; `dialog`: the
//   path the save dialog answers (null: cancel); `devBuild` (default true).
// Every answer may be `fail(text)` (the run or call fails with that text),
// `hold()` (it waits for `__sim.release(name, answer)`; `__sim.isHeld(name)`
// says whether one waits) or `later(ms, answer)` (it comes `ms` later, as a
// real run or dialog takes its time).
// The uninstall (`uninstall_zevovevor`) is held until released unless
// `calls` answers it, so a test sees the page while it runs.
import { DAEMON_SUBCOMMANDS } from '../../../src/lib/host/daemon-client.js';

/** The answer of a run or call that fails with `text`. */
export const fail = (text = 'daemon exited with status 1: simulated failure') => ({ $fail: text });
/** The answer of a run or call that waits until the test releases it. */
export const hold = () => ({ $hold: true });
/** The answer of a run or call that comes `ms` after it was made. */
export const later = (ms, answer) => ({ $afterMs: ms, answer });
/** A run's answer by the value of one option; `otherwise` where the table has none. */
export const byOption = (option, table, otherwise = null) => ({ $byOption: option, table, otherwise });

/**
 * A scenario's short answer in full: "fail" fails the run with `failText`,
 * "hold" holds it, anything else is the answer.
 */
export function answerOf(value, failText) {
  if (value === 'fail') return fail(failText);
  if (value === 'hold') return hold();
  return value;
}

/** `byOption` over a table of short answers (see `answerOf`). */
export function answersByOption(option, table = {}, otherwise = null, failText = undefined) {
  const full = Object.fromEntries(Object.entries(table).map(([key, value]) => [key, answerOf(value, failText)]));
  return byOption(option, full, otherwise);
}

/** What `retirement-status` prints for a state, or for "offline" (no server). */
export function retirementAnswer(state) {
  if (state === 'offline') return 'warn: guild server unreachable\n';
  return `info: asking the guild server\n${JSON.stringify({ state, profiles: {} })}\n`;
}

/**
 * A pairing run's events: the code at once, then after `delayMs` the
 * result line and the end of the stream. With no result the run shows its
 * code and never ends.
 */
export function pairing({ code = 'QZV-7K4M', url = 'https://guild.example/connect', result = null, delayMs = 0 } = {}) {
  const steps = [{ afterMs: 0, send: [['pair://line', JSON.stringify({ event: 'pairing_started', code, verification_url: url })]] }];
  if (result) steps.push({ afterMs: delayMs, send: [['pair://line', JSON.stringify(result)], ['pair://done', null]] });
  return steps;
}

// Runs inside the page (its source text is injected): no imports, no
// references outside itself.
function scriptedHandlers(sim, subcommands) {
  Object.assign(sim, Object.assign({
    runs: {}, calls: {}, events: {}, picks: [], logs: {}, chatter: null, strict: false, devBuild: true,
  }, sim));
  const text = (value) => (value === null || value === undefined ? '' : typeof value === 'string' ? value : JSON.stringify(value));
  const held = {};
  const has = (table, key) => table !== null && typeof table === 'object' && Object.prototype.hasOwnProperty.call(table, key);
  const option = (args, name) => { const i = args.indexOf(name); return i < 0 ? '' : args[i + 1]; };
  const printed = (value) => (sim.chatter ? `${sim.chatter}\n${text(value)}\n` : text(value));

  // The timeline's phase in force (the page's clock only moves forward, so
  // the search starts from the last one found).
  let phaseAt = -1;
  function followTimeline() {
    const phases = Array.isArray(sim.timeline) ? sim.timeline : [];
    const now = Date.now();
    while (phaseAt + 1 < phases.length && phases[phaseAt + 1].atMs <= now) {
      phaseAt += 1;
      if (has(phases[phaseAt], 'config')) sim.config = phases[phaseAt].config;
    }
    if (phaseAt < 0) return;
    const phase = phases[phaseAt];
    if (phase.status === null || typeof phase.status !== 'object') {
      sim.status = phase.status ?? null;
      return;
    }
    const periodMs = phase.everySec > 0 ? phase.everySec * 1000 : Infinity;
    const writtenMs = periodMs === Infinity ? phase.atMs : phase.atMs + Math.floor((now - phase.atMs) / periodMs) * periodMs;
    const writtenSec = Math.floor(writtenMs / 1000);
    sim.status = Object.assign({}, phase.status, { updatedAt: writtenSec },
      has(phase.status, 'lastSyncAt') ? { lastSyncAt: writtenSec } : {});
  }

  // Settles one answer: a failure throws, a hold waits for its release.
  function settle(name, answer, shown) {
    if (answer && typeof answer === 'object' && has(answer, '$fail')) throw answer.$fail;
    if (answer && typeof answer === 'object' && answer.$hold === true) {
      return new Promise((resolve, reject) => {
        (held[name] = held[name] || []).push((value) => {
          try { resolve(settle(name, value, shown)); } catch (error) { reject(error); }
        });
      });
    }
    if (answer && typeof answer === 'object' && has(answer, '$afterMs')) {
      return new Promise((resolve, reject) => {
        setTimeout(() => {
          try { resolve(settle(name, answer.answer, shown)); } catch (error) { reject(error); }
        }, answer.$afterMs);
      });
    }
    return shown(answer);
  }
  sim.release = (name, answer = null) => {
    const waiting = held[name] || [];
    if (waiting.length === 0) throw new Error(`nothing of ${name} is held`);
    waiting.shift()(answer);
  };
  sim.isHeld = (name) => (held[name] || []).length > 0;

  function runDaemon({ args }) {
    const subcommand = args[0];
    if (!subcommands.includes(subcommand)) throw `unknown daemon subcommand: ${subcommand}`;
    let answer = has(sim.runs, subcommand) ? sim.runs[subcommand] : undefined;
    if (answer === undefined) {
      if (sim.strict) throw 'unexpected daemon run: ' + args.join(' ');
      answer = { ok: true };
    }
    if (answer && typeof answer === 'object' && has(answer, '$byOption')) {
      const value = option(args, answer.$byOption);
      answer = has(answer.table, value) ? answer.table[value] : answer.otherwise;
    }
    return settle(subcommand, answer, printed);
  }

  function sendEvents(command, fake) {
    const steps = (sim.events[command] || []).slice();
    const next = () => {
      if (steps.length === 0) return;
      const step = steps.shift();
      setTimeout(() => {
        for (const [name, payload] of step.send) fake.emit(name, payload);
        next();
      }, step.afterMs);
    };
    next();
  }

  const builtins = {
    run_daemon: runDaemon,
    run_pair: (args, fake) => { sendEvents('run_pair', fake); return null; },
    read_status: () => { followTimeline(); return text(sim.status); },
    read_config: () => { followTimeline(); return text(sim.config); },
    write_config: ({ json }) => { sim.config = JSON.parse(json); return null; },
    read_log: ({ name }) => (typeof sim.logs === 'string' ? sim.logs : text(sim.logs[name])),
    pick_folder: () => (sim.picks.length > 0 ? sim.picks.shift() : null),
    save_diagnostics_to_desktop: ({ filename }) => `${sim.desktop ?? '/home/m/Desktop'}/${filename}`,
    save_diagnostics_via_dialog: () => sim.dialog ?? null,
    is_dev_build: () => sim.devBuild,
    uninstall_zevovevor: () => settle('uninstall_zevovevor', { $hold: true }, (value) => value),
  };
  const handlers = {};
  for (const command of ['run_daemon', 'run_pair', 'start_capture', 'stop_capture', 'read_status', 'read_config',
    'write_config', 'read_log', 'open_folder', 'reveal_item', 'pick_folder', 'save_diagnostics_to_desktop',
    'save_diagnostics_via_dialog', 'is_dev_build', 'show_window', 'hide_window', 'set_tray_attention',
    'uninstall_zevovevor', 'open_url', 'fetch_latest_manifest']) {
    handlers[command] = (args, fake) => {
      if (has(sim.calls, command)) {
        if (command === 'run_pair') sendEvents(command, fake);
        return settle(command, sim.calls[command], (value) => value);
      }
      if (has(builtins, command)) return builtins[command](args, fake);
      if (command === 'fetch_latest_manifest') throw 'no release manifest scripted';
      return null;
    };
  }
  return handlers;
}

/** The host commands the scripted daemon answers. */
export const SCRIPTED_COMMANDS = Object.freeze(Object.keys(scriptedHandlers({}, [])));

/**
 * The fake shell's options, as page source text, for a scenario (see the
 * head of this file). `shell` holds the fake shell's other options as
 * plain data, e.g. { updater: { offer } } (see fake-shell-api).
 */
export function scriptedDaemonShell(scenario = {}, shell = {}) {
  const subcommands = Object.keys(DAEMON_SUBCOMMANDS);
  return `Object.assign(${JSON.stringify(shell)}, {
  handlers: (${scriptedHandlers.toString()})(globalThis.__sim = ${JSON.stringify(scenario)}, ${JSON.stringify(subcommands)}),
})`;
}

/**
 * Changes the scenario of an open page: `runs`, `calls`, `events` and
 * `logs` are merged entry by entry, every other field is replaced.
 */
export function updateScenario(page, changes) {
  return page.evaluate((fields) => {
    for (const [key, value] of Object.entries(fields)) {
      const merged = ['runs', 'calls', 'events', 'logs'].includes(key) && value && typeof value === 'object'
        && typeof globalThis.__sim[key] === 'object';
      globalThis.__sim[key] = merged ? { ...globalThis.__sim[key], ...value } : value;
    }
  }, changes);
}

/** One field of the page's scenario as it stands (config.json after a write, say). */
export const scenarioValue = (page, key) => page.evaluate((k) => globalThis.__sim[k] ?? null, key);

/**
 * The daemon of an installed, paired app as the boot and the dashboard meet
 * it: the retirement check answers `retirement`, the profile manifest
 * `manifest` (nothing printed by default), and every other field is the
 * scenario's.
 */
export function installedDaemon({ retirement = 'owner', manifest = '', runs = {}, ...scenario } = {}) {
  return {
    ...scenario,
    runs: {
      'retirement-status': retirement === 'fail' ? fail('failed to launch daemon: program not found') : retirementAnswer(retirement),
      'profile-manifest': manifest ?? '',
      purge: { ok: true, removed: [] },
      'detect-wow': '',
      ...runs,
    },
  };
}

/** A paired install's config.json. */
export const PAIRED_CONFIG = Object.freeze({
  paired: true,
  savedVariablesPath: 'C:\\WoW\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua',
});

/** A healthy status.json written `ageSec` seconds before `nowMs`. */
export function healthyStatus(nowMs, { ageSec = 0, ...fields } = {}) {
  const now = Math.floor(nowMs / 1000);
  return {
    daemonVersion: '1.4.2',
    addonVersion: '1.4.0',
    connected: true,
    lastSyncAt: now - ageSec - 5,
    updatedAt: now - ageSec,
    lastError: null,
    eventsSyncedTotal: 12,
    ...fields,
  };
}
