// Host benchmarks against a minimal web-view tray program built beside it:
//   1. cold start until the tray icon is registered and the page has loaded
//      (goal: at most 1.3 x the baseline),
//   2. total RSS of the program and its web engine processes after a minute
//      hidden (goal: at most 1.15 x),
//   3. CPU over ten minutes hidden with a 5 s page timer running (goal: at
//      most 0.3 % of one core),
//   4. the gaps of that timer after more than six minutes hidden (goal: every
//      gap 5.0 s +- 0.5 s).
// Run under a virtual display: bench/host/run.sh. BENCH_MINUTES shortens the
// hidden phase for a quick look (the timer-gap goal needs at least 7).
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { startPrivateBus } from '../../gui/tests/e2e/support/private-bus.js';
import { startTrayWatcher } from '../../gui/tests/e2e/support/sni-watcher.js';
import {
  buildDir, freePort, hostBinary, launchHost, makeSandbox, stopSandboxCapture, waitFor, writeDataFile,
} from '../../gui/tests/e2e/support/host-app.js';

const baselineBinary = path.join(buildDir, 'bench', 'qz-bench-baseline');
const hiddenMinutes = Number(process.env.BENCH_MINUTES || 11);
const startRuns = Number(process.env.BENCH_START_RUNS || 5);
const clockTicks = 100;  // USER_HZ on Linux
const pageSize = 4096;

function processTree(rootPid) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      parents.set(Number(entry), { comm, ppid: Number(fields[1]), utime: Number(fields[11]), stime: Number(fields[12]), rss: Number(fields[21]) });
    } catch { /* gone */ }
  }
  const tree = [];
  // The program and its web engine processes; a capture daemon the host
  // started is not the host's own cost.
  const walk = (pid) => {
    if (!parents.has(pid)) return;
    if (pid === rootPid || parents.get(pid).comm.startsWith('QtWebEngine')) tree.push(parents.get(pid));
    for (const [child, info] of parents) if (info.ppid === pid) walk(child);
  };
  walk(rootPid);
  return tree;
}

const treeRssMiB = (pid) => processTree(pid).reduce((sum, p) => sum + p.rss, 0) * pageSize / 1048576;
const treeCpuSeconds = (pid) => processTree(pid).reduce((sum, p) => sum + p.utime + p.stime, 0) / clockTicks;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function pageOf(browser) {
  return waitFor(() => {
    for (const context of browser.contexts()) {
      for (const p of context.pages()) if (!p.url().startsWith('devtools')) return p;
    }
    return null;
  }, { what: 'a page' });
}

// Starts one program; resolves when both its tray icon is registered and its
// page has finished loading.
async function start(binary) {
  const bus = await startPrivateBus();
  const tray = await startTrayWatcher(bus.connect());
  const sandbox = makeSandbox('qz-bench-');
  // A set-up install: the host boots hidden to its dashboard, as a member's
  // does at every logon. (The baseline ignores these files.)
  writeDataFile(sandbox, 'config.json', JSON.stringify({ paired: true, savedVariablesPath: '' }));
  writeDataFile(sandbox, 'sim.json', JSON.stringify({ retirement: 'owner' }));
  const port = await freePort();
  const t0 = performance.now();
  const host = launchHost(sandbox, bus.address, { debugPort: port, binary });
  const trayAt = tray.waitForItem(60000).then(() => performance.now() - t0);
  await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/json/version`)).ok,
    { intervalMs: 10, timeoutMs: 60000, what: 'debugging port' });
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
  const page = await pageOf(browser);
  await page.waitForFunction(() => document.readyState === 'complete', null, { polling: 10 });
  const loadedAt = performance.now() - t0;
  const ready = Math.max(await trayAt, loadedAt);
  const stop = async () => {
    await browser.close().catch(() => {});
    host.child.kill('SIGKILL');
    await host.exited;
    stopSandboxCapture(sandbox);
    await bus.stop();
    fs.rmSync(sandbox.root, { recursive: true, force: true });
  };
  return { ready, host, browser, page, port, stop };
}

async function coldStarts(binary) {
  const times = [];
  for (let i = 0; i < startRuns; i += 1) {
    const run = await start(binary);
    times.push(run.ready);
    await run.stop();
  }
  return times;
}

// Starts the program, installs a 5 s timer in its hidden page, lets go of
// the page and measures memory, CPU and, at the end, the timer's gaps.
async function hiddenRun(binary, label) {
  const run = await start(binary);
  const timerStart = await run.page.evaluate(() => {
    globalThis.__benchTicks = [];
    setInterval(() => globalThis.__benchTicks.push(Date.now()), 5000);
    return Date.now();
  });
  await run.browser.close();
  const pid = run.host.child.pid;
  await new Promise((r) => setTimeout(r, 60000));
  const rss = treeRssMiB(pid);
  const cpuStart = treeCpuSeconds(pid);
  const wallStart = Date.now();
  await new Promise((r) => setTimeout(r, (hiddenMinutes - 1) * 60000));
  const cpu = treeCpuSeconds(pid) - cpuStart;
  const wall = (Date.now() - wallStart) / 1000;

  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${run.port}`, { noDefaults: true });
  const page = await pageOf(browser);
  const ticks = await page.evaluate(() => globalThis.__benchTicks);
  await browser.close();
  const late = timerStart + 6 * 60000;
  const gaps = [];
  for (let i = 1; i < ticks.length; i += 1) if (ticks[i - 1] >= late) gaps.push((ticks[i] - ticks[i - 1]) / 1000);
  return { label, rss, cpuPercent: (cpu / wall) * 100, gaps, run };
}

const fmt = (x, d = 1) => x.toFixed(d);

function describeGaps(r) {
  if (r.gaps.length === 0) return `${r.label}: no ticks after minute 6 (run at least 7 minutes)`;
  const min = Math.min(...r.gaps), max = Math.max(...r.gaps);
  const within = r.gaps.every((g) => Math.abs(g - 5) <= 0.5);
  return `${r.label}: ${r.gaps.length} gaps after minute 6, min ${fmt(min, 2)} s, max ${fmt(max, 2)} s, all within 5.0 +- 0.5 s: ${within ? 'yes' : 'no'}`;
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

  console.log(`hidden for ${hiddenMinutes} min, both programs side by side, each with a 5 s page timer`);
  const [host, base] = await Promise.all([hiddenRun(hostBinary, 'host'), hiddenRun(baselineBinary, 'baseline')]);
  console.log(`  RSS after 1 min: host ${fmt(host.rss)} MiB, baseline ${fmt(base.rss)} MiB, ratio ${fmt(host.rss / base.rss, 2)} (goal <= 1.15)`);
  console.log(`  CPU over ${hiddenMinutes - 1} min: host ${fmt(host.cpuPercent, 3)} % of one core, baseline ${fmt(base.cpuPercent, 3)} % (goal: host <= 0.3 %)`);
  console.log(`  timer gaps, ${describeGaps(host)}`);
  console.log(`  timer gaps, ${describeGaps(base)}`);
  await Promise.all([host.run.stop(), base.run.stop()]);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
