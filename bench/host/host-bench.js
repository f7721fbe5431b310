// Host benchmarks against a minimal web-view tray program built beside it
// (bench/host/baseline: the host's engine flags, a hidden window whose page
// reads status.json and config.json through a web channel every 5 s). Both
// run a healthy, set-up install's data folder, with no debugger attached
// while they are measured (an attached one makes the page count as visible).
//   1. cold start until the tray icon is registered and the page has loaded
//      (goal: at most 1.3 x the baseline),
//   2. total RSS of the program and its web engine processes after a minute
//      hidden (goal: at most 1.15 x),
//   3. CPU of the program and its web engine processes over ten hidden
//      minutes, the poll running (goals: at most 0.1 % of one core, and at
//      most 1.5 x the baseline),
//   4. the poll's cadence after those minutes: the gaps between its reads of
//      status.json, seen in each program's own file opens (goal: every gap
//      5.0 s +- 0.5 s), and how often each round opens it (goal: once; a
//      view reading it again after the poll doubles the channel calls),
//   5. CPU with the window shown on the Status view and nothing changing,
//      over two minutes (goal: at most 1 % of one core).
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
const startRuns = Number(process.env.BENCH_START_RUNS || 5);
const pageSize = 4096;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const treeRssMiB = (pid) => processTree(pid).reduce((sum, p) => sum + p.rss, 0) * pageSize / 1048576;
const treeCpuSeconds = (pid) => processTree(pid).reduce((sum, p) => sum + p.ticks, 0) / clockTicks;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (x, d = 1) => x.toFixed(d);

async function coldStarts(binary) {
  const times = [];
  for (let i = 0; i < startRuns; i += 1) {
    const run = await start(binary, { debug: true });
    times.push(run.ready);
    await run.stop();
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

async function shownRun(binary) {
  const run = await start(binary, { show: true });
  try {
    await sleep(20000);
    const threadsStart = threadTimes(run.pid);
    const cpuStart = treeCpuSeconds(run.pid);
    const wallStart = Date.now();
    await sleep(shownMinutes * 60000);
    const cpu = treeCpuSeconds(run.pid) - cpuStart;
    const wall = (Date.now() - wallStart) / 1000;
    return { cpuPercent: (cpu / wall) * 100, top: topThreads(threadsStart, threadTimes(run.pid)) };
  } finally {
    await run.stop();
  }
}

async function main() {
  for (const binary of [hostBinary, baselineBinary]) {
    if (!fs.existsSync(binary)) throw new Error(`missing ${binary}: build with -DQZ_BUILD_BENCH=ON`);
  }
  console.log(`cold start (${startRuns} runs each, tray registered and page loaded)`);
  const hostStarts = await coldStarts(hostBinary);
  const baseStarts = await coldStarts(baselineBinary);
  console.log(`  host      median ${fmt(median(hostStarts), 0)} ms  [${hostStarts.map((t) => fmt(t, 0)).join(', ')}]`);
  console.log(`  baseline  median ${fmt(median(baseStarts), 0)} ms  [${baseStarts.map((t) => fmt(t, 0)).join(', ')}]`);
  console.log(`  ratio ${fmt(median(hostStarts) / median(baseStarts), 2)} (goal <= 1.30)`);

  console.log(`hidden for ${hiddenMinutes} min, both programs side by side, no debugger attached`);
  const [host, base] = await Promise.all([hiddenRun(hostBinary, 'host'), hiddenRun(baselineBinary, 'baseline')]);
  console.log(`  RSS after 1 min: host ${fmt(host.rss)} MiB, baseline ${fmt(base.rss)} MiB, ratio ${fmt(host.rss / base.rss, 2)} (goal <= 1.15)`);
  console.log(`  CPU over ${hiddenMinutes - 1} min: host ${fmt(host.cpuPercent, 3)} % of one core `
    + `(${fmt(host.msPerPoll, 2)} ms per 5 s; goal <= 0.100 %), baseline ${fmt(base.cpuPercent, 3)} % `
    + `(${fmt(base.msPerPoll, 2)} ms per 5 s)`);
  const ratio = base.cpuPercent > 0 ? fmt(host.cpuPercent / base.cpuPercent, 2) : 'n/a (baseline used no measurable CPU)';
  console.log(`  CPU ratio host / baseline ${ratio} (goal <= 1.50)`);
  console.log(`  busiest threads: host ${host.top}; baseline ${base.top}`);
  console.log(`  poll cadence after ${hiddenMinutes} min, host: ${describeRounds(host.rounds)}`);
  console.log(`  poll cadence after ${hiddenMinutes} min, baseline: ${describeRounds(base.rounds)}`);

  console.log(`window shown on the Status view, nothing changing, ${shownMinutes} min each`);
  const wm = await startWindowManager();
  try {
    const hostShown = await shownRun(hostBinary);
    const baseShown = await shownRun(baselineBinary);
    console.log(`  CPU: host ${fmt(hostShown.cpuPercent, 3)} % of one core (goal <= 1 %), baseline ${fmt(baseShown.cpuPercent, 3)} %`);
    console.log(`  busiest threads: host ${hostShown.top}; baseline ${baseShown.top}`);
  } finally {
    await wm.stop();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
