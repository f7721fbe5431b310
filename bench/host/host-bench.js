// Host benchmarks against a minimal web-view tray program built beside it
// (bench/host/baseline: the host's engine flags, a hidden window whose page
// reads status.json and config.json through a web channel every 5 s). Both
// run a healthy, set-up install's data folder, with no debugger attached
// while they are measured (an attached one makes the page count as visible).
//   1. cold start until the tray icon is registered and the page has loaded
//      (goal: at most 1.10 x the baseline; the two programs start in turn),
//   2. total RSS of the program and its web engine processes after a minute
//      hidden (goal: at most 1.05 x),
//   3. CPU of the program and its web engine processes over ten hidden
//      minutes, the poll running (goals: at most 1.25 x the baseline, and at
//      most 0.08 % of one core on a quiet machine),
//   4. the poll's cadence after those minutes: the gaps between its reads of
//      status.json, seen in each program's own file opens (goal: every gap
//      5.0 s +- 0.5 s), and how often each round opens it (goal: once; a
//      view reading it again after the poll doubles the channel calls),
//   5. CPU with the window shown and nothing changing, over two minutes: the
//      Status and the Settings view each against the baseline's page with
//      the same dots at rest (what the shown window costs over a page that
//      does nothing), and Status against the baseline's page with the same
//      pulsing dots (goals: at most 1.2 x for Settings and for Status against
//      the pulse; Status at rest has none). The view is chosen through the
//      debugger, which then detaches; each run also counts the animations
//      running on its page at that moment. The two programs run side by
//      side, each in its own window.
// Run under a virtual display: bench/host/run.sh. BENCH_MINUTES sets the
// hidden phase (default 11: one to settle, ten measured).
import fs from 'node:fs';

import { hostBinary } from '../../gui/tests/e2e/support/host-app.js';
import { startWindowManager } from '../../gui/tests/e2e/support/window-manager.js';
import { describeRounds, statusReadRounds } from './file-opens.js';
import { baselineBinary, startProgram as start } from './bench-launch.js';
import { clockTicks, processTree, threadTimes } from './proc-cpu.js';

const hiddenMinutes = Number(process.env.BENCH_MINUTES || 11);
const shownMinutes = Number(process.env.BENCH_SHOWN_MINUTES || 2);
const startRuns = Number(process.env.BENCH_START_RUNS || 9);
const pageSize = 4096;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const treeRssMiB = (pid) => processTree(pid).reduce((sum, p) => sum + p.rss, 0) * pageSize / 1048576;
const treeCpuSeconds = (pid) => processTree(pid).reduce((sum, p) => sum + p.ticks, 0) / clockTicks;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (x, d = 1) => x.toFixed(d);

// Cold starts of the two programs in turn, one of each per round, so that a
// machine busy with other work weighs on both alike.
async function coldStarts(binaries) {
  const times = binaries.map(() => []);
  for (let i = 0; i < startRuns; i += 1) {
    for (const [at, binary] of binaries.entries()) {
      const run = await start(binary, { debug: true });
      times[at].push(run.ready);
      await run.stop();
    }
  }
  return times;
}

// The threads that used the most CPU between two threadTimes() readings.
function topThreads(before, after, count = 3) {
  const rows = [];
  for (const [key, t] of after) {
    const used = (t.ticks - (before.get(key)?.ticks ?? 0)) / clockTicks;
    if (used > 0) rows.push({ name: `${t.role || 'program'}/${t.thread}`, used });
  }
  return rows.sort((a, b) => b.used - a.used).slice(0, count)
    .map((r) => `${r.name} ${fmt(r.used, 2)} s`).join(', ') || 'none';
}

// Starts the program hidden and measures memory, CPU and the poll's cadence.
async function hiddenRun(binary, label) {
  const run = await start(binary);
  try {
    await sleep(60000);
    const rss = treeRssMiB(run.pid);
    const threadsStart = threadTimes(run.pid);
    const cpuStart = treeCpuSeconds(run.pid);
    const wallStart = Date.now();
    await sleep((hiddenMinutes - 1) * 60000);
    const cpu = treeCpuSeconds(run.pid) - cpuStart;
    const wall = (Date.now() - wallStart) / 1000;
    const top = topThreads(threadsStart, threadTimes(run.pid));
    const rounds = await statusReadRounds(run.pid, 31);
    return { label, rss, cpuPercent: (cpu / wall) * 100, msPerPoll: (cpu / wall) * 5000, top, rounds };
  } finally {
    await run.stop();
  }
}

// The animations running on a page, and (for the host) the view it shows.
const countAnimations = (page) => page.evaluate(
  () => document.getAnimations().filter((a) => a.playState === 'running').length);
// The host first waits for its install to show as healthy (the rail's dot
// green), as it stays for the rest of the run.
async function showRoute(page, route) {
  await page.waitForFunction(() => document.querySelector('.rail-dot.tone-ok') !== null, null,
    { polling: 200, timeout: 60000 });
  await page.evaluate((r) => { location.hash = `#/${r}`; }, route);
  await page.waitForFunction((r) => document.querySelector(`.view-${r}`) !== null, route, { polling: 100 });
  await sleep(1000);
  return countAnimations(page);
}

// The window on screen for `shownMinutes`: the host on `route`, or the
// baseline with its page `baselinePage`.
async function shownRun(binary, { route, baselinePage }) {
  const beforeDetach = route ? (page) => showRoute(page, route) : countAnimations;
  const run = await start(binary, { debug: true, show: true, page: baselinePage, beforeDetach });
  try {
    await sleep(20000);
    const threadsStart = threadTimes(run.pid);
    const cpuStart = treeCpuSeconds(run.pid);
    const wallStart = Date.now();
    await sleep(shownMinutes * 60000);
    const cpu = treeCpuSeconds(run.pid) - cpuStart;
    const wall = (Date.now() - wallStart) / 1000;
    return {
      cpuPercent: (cpu / wall) * 100, animations: run.inspected, top: topThreads(threadsStart, threadTimes(run.pid)),
    };
  } finally {
    await run.stop();
  }
}

// One shown pairing: the host's view against the baseline's page, as a ratio.
async function shownPair(label, route, baselinePage, { goal = 1.2 } = {}) {
  // Side by side, as in the hidden run, so that other work on the machine
  // weighs on both alike.
  const [host, base] = await Promise.all([
    shownRun(hostBinary, { route }), shownRun(baselineBinary, { baselinePage })]);
  const ratio = base.cpuPercent > 0 ? fmt(host.cpuPercent / base.cpuPercent, 2) : 'n/a';
  const goalText = goal === null ? '' : ` (goal <= ${fmt(goal, 2)})`;
  console.log(`  ${label}: host ${fmt(host.cpuPercent, 3)} % of one core (${host.animations} animations running), `
    + `baseline ${baselinePage} page ${fmt(base.cpuPercent, 3)} % (${base.animations}), ratio ${ratio}${goalText}`);
  console.log(`    busiest threads: host ${host.top}; baseline ${base.top}`);
}

async function main() {
  for (const binary of [hostBinary, baselineBinary]) {
    if (!fs.existsSync(binary)) throw new Error(`missing ${binary}: build with -DQZ_BUILD_BENCH=ON`);
  }
  console.log(`cold start (${startRuns} runs each, in turn, tray registered and page loaded)`);
  const [hostStarts, baseStarts] = await coldStarts([hostBinary, baselineBinary]);
  console.log(`  host      median ${fmt(median(hostStarts), 0)} ms  [${hostStarts.map((t) => fmt(t, 0)).join(', ')}]`);
  console.log(`  baseline  median ${fmt(median(baseStarts), 0)} ms  [${baseStarts.map((t) => fmt(t, 0)).join(', ')}]`);
  console.log(`  ratio ${fmt(median(hostStarts) / median(baseStarts), 2)} (goal <= 1.10)`);

  console.log(`hidden for ${hiddenMinutes} min, both programs side by side, no debugger attached`);
  const [host, base] = await Promise.all([hiddenRun(hostBinary, 'host'), hiddenRun(baselineBinary, 'baseline')]);
  console.log(`  RSS after 1 min: host ${fmt(host.rss)} MiB, baseline ${fmt(base.rss)} MiB, ratio ${fmt(host.rss / base.rss, 2)} (goal <= 1.05)`);
  console.log(`  CPU over ${hiddenMinutes - 1} min: host ${fmt(host.cpuPercent, 3)} % of one core `
    + `(${fmt(host.msPerPoll, 2)} ms per 5 s; goal on a quiet machine <= 0.080 %), baseline ${fmt(base.cpuPercent, 3)} % `
    + `(${fmt(base.msPerPoll, 2)} ms per 5 s)`);
  const ratio = base.cpuPercent > 0 ? fmt(host.cpuPercent / base.cpuPercent, 2) : 'n/a (baseline used no measurable CPU)';
  console.log(`  CPU ratio host / baseline ${ratio} (goal <= 1.25)`);
  console.log(`  busiest threads: host ${host.top}; baseline ${base.top}`);
  console.log(`  poll cadence after ${hiddenMinutes} min, host: ${describeRounds(host.rounds)}`);
  console.log(`  poll cadence after ${hiddenMinutes} min, baseline: ${describeRounds(base.rounds)}`);

  console.log(`window shown, nothing changing, ${shownMinutes} min, both programs side by side`);
  const wm = await startWindowManager();
  try {
    // Each view against the page at rest: what the window costs a member who
    // leaves it open; and Status against the same pulse drawn alone.
    await shownPair('Status against the static page', 'status', 'static', { goal: null });
    await shownPair('Settings against the static page', 'settings', 'static');
    await shownPair('Status against the pulse page', 'status', 'pulse');
  } finally {
    await wm.stop();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
