// A week of the dashboard's status poll in minutes: the real page, booted
// to its dashboard in Chromium against the scripted daemon, polls 120 960
// times (a week at one poll every 5 s) on the page's fake clock. The daemon
// follows the same hour again and again (below); the first hour also starts
// with no status.json for five minutes, as at logon.
//
// Measured at the same minute of every hour (0:09, healthy, one game), after
// a forced garbage collection: the JS heap, the DOM nodes alive, the
// documents and the JS event listeners, against the sample after the first
// day (the warm-up, below). Checked: heap and nodes stay within 5 % of it, the
// listeners never exceed it, and every tray flip, silent capture restart
// and disconnection notification lands on the round the alarm's timings
// give for the schedule, with nothing else (and the window never shown).
// Any failed check is listed and makes the run exit with status 1: a leak or
// a mis-timed alarm is a fault, not a figure. QZ_BENCH_SHORT=1 runs ten
// hours (7 200 polls: the warm-up and four hours compared) with the same
// checks.
//
//   node bench/page/week-of-polls.bench.js
import { POLL_INTERVAL_MS } from '../../gui/src/lib/dashboard/dashboard-state.js';
import { DEFAULT_GRACE_MS, DEFAULT_RECOVER_GRACE_MS, DEFAULT_SUSTAIN_MS } from '../../gui/src/lib/model/health-alarm.js';
import { DEFAULT_TOAST_COOLDOWN_MS } from '../../gui/src/lib/model/toast-gate.js';
import { startPageHarness } from '../../gui/tests/browser/support/browser.js';
import { PAIRED_CONFIG, installedDaemon, scriptedDaemonShell } from '../../gui/tests/browser/support/scripted-daemon.js';
import { SHORT } from './bench-mode.js';

const HOUR_MS = 3600000;
const HOURS = SHORT ? 10 : 7 * 24;
// The page's functions are compiled and optimised over the first hours, and
// those that run once an hour (a phase change, the second game's tab) over
// the first day or two: the heap's compiled code grows by about 110 KiB in
// six hours and by some 100 KiB more in the next two days, then stays. The
// samples of the first day of a week, or of the first six hours of a short
// run, are the warm-up.
const WARM_UP_HOURS = SHORT ? 6 : 24;
const SAMPLE_AT_MS = 9 * 60000;
const FLAT_WITHIN = 0.05;
// A status written longer ago than this reads as stale.
const STALE_AFTER_SEC = 600;
const T0 = Date.UTC(2026, 0, 12, 0, 0, 0);
const ROUNDS = (HOURS * HOUR_MS) / POLL_INTERVAL_MS;

// --- the daemon's hour -------------------------------------------------------
const min = (m, s = 0) => (m * 60 + s) * 1000;
const HEALTHY = { daemonVersion: '1.4.2', addonVersion: '1.4.0', connected: true, lastSyncAt: 0, updatedAt: 0,
  lastError: null, eventsSyncedTotal: 12 };
const LOST = { ...HEALTHY, connected: false, lastError: 'guild server unreachable' };
const ERA_CONFIG = { ...PAIRED_CONFIG, profiles: { classic_era: { paired: true,
  savedVariablesPath: 'C:\\WoW\\_classic_era_\\WTF\\Account\\MAIN\\SavedVariables\\QuorvaneEra.lua' } } };
const withEra = (slice) => ({ ...HEALTHY, profiles: { classic_era: slice } });
const ERA_HEALTHY = { connected: true, lastError: null, eventsSyncedTotal: 3 };
const ERA_FAILING = { connected: false, lastError: 'upload refused', eventsSyncedTotal: 3 };

// One hour's phases, by minute: what the daemon writes from then on.
const HOUR = [
  { at: min(0), status: HEALTHY, everySec: 5, config: PAIRED_CONFIG },  // Classic Era unlinked again
  { at: min(10), status: HEALTHY },                                        // hangs after one last write
  { at: min(23, 30), status: HEALTHY, everySec: 5 },                       // the restart helped
  { at: min(30), status: LOST, everySec: 5 },                              // the guild server is lost
  { at: min(40), status: HEALTHY, everySec: 5 },                           // repaired
  { at: min(42), status: LOST, everySec: 5 },                              // lost again, within the cooldown
  { at: min(48), status: HEALTHY, everySec: 5 },                           // repaired
  { at: min(50), status: withEra(ERA_HEALTHY), everySec: 5, config: ERA_CONFIG },  // a second game appears
  { at: min(54), status: withEra(ERA_FAILING), everySec: 5 },              // and fails on its own
  { at: min(57), status: withEra(ERA_HEALTHY), everySec: 5 },              // and heals
];
const BOOT_HEALTHY_MS = min(5);  // the first hour: no status.json before this

function timeline() {
  const phases = [];
  for (let hour = 0; hour < HOURS; hour += 1) {
    for (const { at, ...phase } of HOUR) {
      const atMs = T0 + hour * HOUR_MS + (hour === 0 && at === 0 ? BOOT_HEALTHY_MS : at);
      phases.push({ atMs, ...phase });
    }
  }
  return phases;
}

// --- where each transition must land ----------------------------------------
// Round r is the poll at mountMs + r * 5 s, the first one at the mount.
function expectedTransitions(mountMs) {
  const roundFrom = (ms) => Math.max(0, Math.ceil((ms - mountMs) / POLL_INTERVAL_MS));
  const timeOf = (r) => mountMs + r * POLL_INTERVAL_MS;
  // The first round whose status, last written at `writtenMs`, reads as stale.
  const staleFrom = (writtenMs) => {
    let r = roundFrom(writtenMs);
    while (Math.floor(timeOf(r) / 1000) - Math.floor(writtenMs / 1000) <= STALE_AFTER_SEC) r += 1;
    return r;
  };
  const graceOver = roundFrom(mountMs + DEFAULT_GRACE_MS);
  const sustainRounds = Math.ceil(DEFAULT_SUSTAIN_MS / POLL_INTERVAL_MS);
  const recoverGraceRounds = Math.ceil(DEFAULT_RECOVER_GRACE_MS / POLL_INTERVAL_MS);

  const expected = [{ round: 0, what: 'capture start' }];  // the dashboard starts capture when it is shown
  let lastNotified = null;
  for (let hour = 0; hour < HOURS; hour += 1) {
    const at = (ms) => T0 + hour * HOUR_MS + ms;
    const episodes = [
      { from: staleFrom(at(min(10))), until: roundFrom(at(min(23, 30))), error: false },
      { from: roundFrom(at(min(30))), until: roundFrom(at(min(40))), error: true },
      { from: roundFrom(at(min(42))), until: roundFrom(at(min(48))), error: true },
      { from: roundFrom(at(min(54))), until: roundFrom(at(min(57))), trayOnly: true },
    ];
    if (hour === 0) episodes.unshift({ from: 0, until: roundFrom(at(BOOT_HEALTHY_MS)), error: false });
    for (const { from, until, error, trayOnly } of episodes) {
      expected.push({ round: from, what: 'tray on' }, { round: until, what: 'tray off' });
      if (trayOnly) continue;
      // The alarm counts a problem only once the boot grace is over; it then
      // has to last the sustain period, gets one silent restart and
      // escalates on the next round when the daemon reports an error, else
      // when the restart's grace runs out.
      const recover = Math.max(from, graceOver) + sustainRounds;
      if (recover >= until) continue;
      expected.push({ round: recover, what: 'capture restart' });
      const popup = error ? recover + 1 : recover + recoverGraceRounds;
      if (popup >= until) continue;
      if (lastNotified === null || timeOf(popup) - timeOf(lastNotified) >= DEFAULT_TOAST_COOLDOWN_MS) {
        expected.push({ round: popup, what: 'notification' });
        lastNotified = popup;
      }
    }
  }
  return expected.filter((t) => t.round < ROUNDS).sort((a, b) => a.round - b.round || a.what.localeCompare(b.what));
}

// --- what the page did ------------------------------------------------------
// The fake shell keeps only the calls this run reads, stamped with the
// page's clock; the run empties the record every hour.
const RECORDED = ['read_status', 'set_tray_attention', 'start_capture', 'notification|notify', 'show_window'];
const recordSource = `(call) => (${JSON.stringify(RECORDED)}.includes(call.command)
  ? { command: call.command, on: call.args && call.args.on, atMs: Date.now() } : null)`;

function observedTransition(call, mountMs) {
  const round = (call.atMs - mountMs) / POLL_INTERVAL_MS;
  switch (call.command) {
    case 'set_tray_attention': return { round, what: call.on ? 'tray on' : 'tray off' };
    case 'start_capture': return { round, what: round === 0 ? 'capture start' : 'capture restart' };
    case 'notification|notify': return { round, what: 'notification' };
    case 'show_window': return { round, what: 'window shown' };
    default: return null;
  }
}

function compareTransitions(expected, observed) {
  const key = (t) => `${t.round} ${t.what}`;
  const left = new Map();
  for (const t of observed) left.set(key(t), (left.get(key(t)) ?? 0) + 1);
  const missing = [];
  for (const t of expected) {
    if ((left.get(key(t)) ?? 0) > 0) left.set(key(t), left.get(key(t)) - 1);
    else missing.push(t);
  }
  const extra = observed.filter((t) => {
    if ((left.get(key(t)) ?? 0) === 0) return false;
    left.set(key(t), left.get(key(t)) - 1);
    return true;
  });
  return { missing, extra };
}

const clockText = (mountMs, round) => {
  const ms = mountMs + round * POLL_INTERVAL_MS - T0;
  const d = Math.floor(ms / 86400000);
  const rest = new Date(ms % 86400000).toISOString().slice(11, 19);
  return `day ${d + 1} ${rest}`;
};

// --- the run ------------------------------------------------------------------
const started = performance.now();
const harness = await startPageHarness();
let failed = [];
try {
  const shell = `Object.assign(${scriptedDaemonShell(installedDaemon({ config: PAIRED_CONFIG, status: null,
    timeline: timeline() }))}, { record: ${recordSource} })`;
  const app = await harness.openPage({ shell, clock: { time: T0 } });
  const { page } = app;
  const cdp = await page.context().newCDPSession(page);
  await page.clock.runFor(10);
  await page.waitForSelector('#dashboard .shell');

  // Every script the run evaluates in the page stays on the engine's list
  // of scripts: one evaluation an hour empties the fake shell's records
  // (its calls and notifications) and reads the clock and the elements.
  const calls = [];
  const reads = [];
  async function drain() {
    const { nowMs, taken, elements } = await page.evaluate(() => {
      const fake = globalThis.__quorvaneFakeShell;
      fake.notifications.splice(0);
      return { nowMs: Date.now(), taken: fake.calls.splice(0), elements: document.getElementsByTagName('*').length };
    });
    for (const call of taken) {
      if (call.command === 'read_status') reads.push(call.atMs);
      else calls.push(call);
    }
    return { nowMs, elements };
  }
  async function sample(hour, elements) {
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = await cdp.send('Runtime.getHeapUsage');
    const counters = await cdp.send('Memory.getDOMCounters');
    return { hour, heap: heap.usedSize, nodes: counters.nodes, documents: counters.documents,
      listeners: counters.jsEventListeners, elements };
  }

  const samples = [];
  const loopStarted = performance.now();
  let { nowMs } = await drain();
  for (let hour = 0; hour < HOURS; hour += 1) {
    await page.clock.runFor(T0 + hour * HOUR_MS + SAMPLE_AT_MS - nowMs);
    const drained = await drain();
    nowMs = drained.nowMs;
    samples.push(await sample(hour, drained.elements));
  }
  // The rest of the last hour.
  await page.clock.runFor(T0 + HOURS * HOUR_MS - 1 - nowMs);
  await drain();
  const loopMs = performance.now() - loopStarted;

  // The mount is the dashboard's capture start, made with its first poll.
  const mountMs = calls.find((c) => c.command === 'start_capture')?.atMs;
  if (mountMs === undefined) throw new Error('the dashboard never started capture: no mount seen');
  const expected = expectedTransitions(mountMs);
  const observed = calls.map((c) => observedTransition(c, mountMs)).filter(Boolean);
  const { missing, extra } = compareTransitions(expected, observed);
  // Every round reads status.json; other reads (the boot's, a view's) are
  // counted apart.
  const readsIn = new Uint32Array(ROUNDS);
  let otherReads = 0;
  for (const atMs of reads) {
    const round = (atMs - mountMs) / POLL_INTERVAL_MS;
    if (Number.isInteger(round) && round >= 0 && round < ROUNDS && readsIn[round] === 0) readsIn[round] = 1;
    else otherReads += 1;
  }
  const unpolled = [];
  readsIn.forEach((n, round) => { if (n === 0) unpolled.push(round); });

  // --- figures --------------------------------------------------------------
  const base = samples[WARM_UP_HOURS];
  const after = samples.slice(WARM_UP_HOURS);
  const spread = (field) => {
    const values = after.map((s) => s[field]);
    return { min: Math.min(...values), max: Math.max(...values), last: values.at(-1) };
  };
  const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
  // Least squares over the samples after warm-up, per day.
  const perDay = (field) => {
    const xs = after.map((s) => s.hour / 24);
    const ys = after.map((s) => s[field]);
    const mx = xs.reduce((a, b) => a + b, 0) / xs.length;
    const my = ys.reduce((a, b) => a + b, 0) / ys.length;
    const sxx = xs.reduce((a, x) => a + (x - mx) ** 2, 0);
    return sxx === 0 ? 0 : xs.reduce((a, x, i) => a + (x - mx) * (ys[i] - my), 0) / sxx;
  };

  console.log(`${HOURS} hours on the fake clock: ${ROUNDS} rounds, ${ROUNDS - unpolled.length} polled `
    + `(${otherReads} other status reads), in ${(loopMs / 1000).toFixed(1)} s `
    + `(${((loopMs * 1000) / ROUNDS).toFixed(0)} µs a round; ${((performance.now() - started) / 1000).toFixed(1)} s with start-up)`);
  console.log(`samples at 0:09 of every hour after a forced GC; baseline the hour ${WARM_UP_HOURS} sample, `
    + `${after.length} samples compared`);
  const heap = spread('heap');
  const nodes = spread('nodes');
  const listeners = spread('listeners');
  console.log(`JS heap:        first ${kib(samples[0].heap)}, baseline ${kib(base.heap)}, min ${kib(heap.min)}, max ${kib(heap.max)}, `
    + `last ${kib(heap.last)} (${(heap.last / base.heap).toFixed(3)}x), trend ${(perDay('heap') / 1024).toFixed(1)} KiB/day`);
  console.log(`DOM nodes:      first ${samples[0].nodes}, baseline ${base.nodes}, min ${nodes.min}, max ${nodes.max}, `
    + `last ${nodes.last} (${(nodes.last / base.nodes).toFixed(3)}x), trend ${perDay('nodes').toFixed(1)}/day; `
    + `elements in the document ${base.elements} -> ${after.at(-1).elements}`);
  console.log(`JS listeners:   first ${samples[0].listeners}, baseline ${base.listeners}, min ${listeners.min}, max ${listeners.max}, `
    + `last ${listeners.last} (${(listeners.last / base.listeners).toFixed(3)}x); documents ${base.documents} -> ${after.at(-1).documents}`);
  const byDay = samples.filter((s) => s.hour % 24 === 0 || s.hour === WARM_UP_HOURS || s.hour === HOURS - 1);
  console.log(`by hour (JS heap/nodes/listeners): ${byDay.map((s) => `${s.hour}: ${kib(s.heap)}/${s.nodes}/${s.listeners}`).join(', ')}`);
  const counts = {};
  for (const t of observed) counts[t.what] = (counts[t.what] ?? 0) + 1;
  console.log(`transitions: ${expected.length} expected, ${observed.length} seen `
    + `(${Object.entries(counts).map(([what, n]) => `${n} ${what}`).join(', ')})`);

  // --- verdicts ---------------------------------------------------------------
  const outside = (field) => after.filter((s) => Math.abs(s[field] - base[field]) > FLAT_WITHIN * base[field]);
  const verdicts = [
    ['JS heap flat within 5 %', outside('heap').map((s) => `hour ${s.hour}: ${kib(s.heap)}`)],
    ['DOM nodes flat within 5 %', outside('nodes').map((s) => `hour ${s.hour}: ${s.nodes}`)],
    ['listeners not growing', after.filter((s) => s.listeners > base.listeners).map((s) => `hour ${s.hour}: ${s.listeners}`)],
    ['every transition on its round', [...missing.map((t) => ({ ...t, kind: 'missing' })),
      ...extra.map((t) => ({ ...t, kind: 'unexpected' }))].sort((a, b) => a.round - b.round)
      .map((t) => `${t.kind}: ${t.what} at round ${t.round} (${clockText(mountMs, t.round)})`)],
    ['a poll every round', unpolled.map((round) => `no poll at round ${round} (${clockText(mountMs, round)})`)],
    ['no page errors', app.errors.slice(0, 10)],
  ];
  for (const [name, faults] of verdicts) {
    console.log(`${faults.length === 0 ? 'met     ' : 'FAILED  '} ${name}`);
    for (const fault of faults.slice(0, 20)) console.log(`           ${fault}`);
    if (faults.length > 20) console.log(`           … and ${faults.length - 20} more`);
  }
  failed = verdicts.filter(([, faults]) => faults.length > 0).map(([name, faults]) => `${name} (${faults.slice(0, 3).join('; ')})`);
} finally {
  await harness.close();
}
if (failed.length > 0) {
  console.error(`week-of-polls: failed: ${failed.join('; ')}`);
  process.exitCode = 1;
}
