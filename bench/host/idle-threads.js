// Where an idle program's CPU goes: starts the host (a healthy, set-up
// install that boots hidden to its dashboard) or the baseline program, with no debugger
// attached, waits for it to settle, then prints the CPU time of every thread
// of the program and of its web engine processes over a window of seconds
// (the scheduler's nanoseconds from /proc/<pid>/task/<tid>/schedstat, or
// where the kernel keeps none utime + stime from its stat), then the rounds in which
// the program read status.json just after that window, the gaps between them
// and the opens per round (its own file opens, traced with strace; see
// file-opens.js).
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/host/idle-threads.js [options]
//     --program host|baseline   (default host)
//     --binary PATH             another build of that program (e.g. an
//                               older one, for before/after figures)
//     --seconds N               the CPU window (default 60)
//     --settle N                seconds before it starts (default 30)
//     --shown                   show the window first (a second launch) and
//                               measure it on screen (on the Status view)
//     --closed                  show the window, then close it (it hides)
//                               and measure it hidden again
//     --screenshot FILE         a PNG of the display when the window starts
//     --debug-port N            open the engine's debugging port (for
//                               engine-trace.js; nothing attaches to the page)
//     --perf FILE               also record the window with `perf record -g`
//                               into FILE (for `perf report -i FILE`)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { startPrivateBus } from '../../gui/tests/e2e/support/private-bus.js';
import { startTrayWatcher } from '../../gui/tests/e2e/support/sni-watcher.js';
import {
  buildDir, hostBinary, launchHost, stopSandboxCapture,
} from '../../gui/tests/e2e/support/host-app.js';
import {
  closeWindow, screenshotDisplay, startWindowManager, windowsOf,
} from '../../gui/tests/e2e/support/window-manager.js';
import { describeRounds, statusReadRounds } from './file-opens.js';
import { healthyInstall } from './healthy-install.js';
import { threadTimes } from './proc-cpu.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const program = option('program', 'host');
const seconds = Number(option('seconds', 60));
const settle = Number(option('settle', 30));
const closed = args.includes('--closed');
const shown = args.includes('--shown') || closed;
const screenshot = option('screenshot', null);
const perfFile = option('perf', null);
const debugPort = option('debug-port', undefined);
const binary = option('binary', program === 'baseline' ? path.join(buildDir, 'bench', 'qz-bench-baseline') : hostBinary);
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

function diff(before, after) {
  const rows = [];
  for (const [key, t] of after) {
    const prev = before.get(key);
    const wakeups = t.switches - (prev ? prev.switches : 0);
    const seconds = t.ns !== null && (!prev || prev.ns !== null)
      ? (t.ns - (prev ? prev.ns : 0)) / 1e9
      : (t.ticks - (prev ? prev.ticks : 0)) / 100;
    rows.push({ ...t, seconds, wakeups });
  }
  return rows;
}

function printTable(rows, window) {
  const byProcess = new Map();
  for (const r of rows) {
    if (!byProcess.has(r.pid)) byProcess.set(r.pid, { name: r.process, role: r.role, rows: [] });
    byProcess.get(r.pid).rows.push(r);
  }
  let total = 0;
  for (const [pid, p] of byProcess) {
    const sum = p.rows.reduce((s, r) => s + r.seconds, 0);
    total += sum;
    console.log(`${p.name}${p.role ? ` (${p.role})` : ''} pid ${pid}: ${sum.toFixed(3)} s`);
    for (const r of p.rows.filter((x) => x.seconds >= 0.0005 || x.wakeups > window).sort((a, b) => b.seconds - a.seconds)) {
      const perPoll = (r.seconds / window) * 5000;
      console.log(`    ${r.thread.padEnd(24)} ${r.seconds.toFixed(3)} s  ${perPoll.toFixed(2)} ms per 5 s  `
        + `${(r.wakeups / window).toFixed(1)} wake-ups/s`);
    }
  }
  console.log(`total ${total.toFixed(2)} s over ${window.toFixed(0)} s = ${((total / window) * 100).toFixed(3)} % of one core, `
    + `${((total / window) * 5000).toFixed(1)} ms per 5 s`);
}

async function main() {
  const bus = await startPrivateBus();
  const tray = await startTrayWatcher(bus.connect());
  const sandbox = healthyInstall('qz-idle-');
  const wm = shown ? await startWindowManager() : null;
  const host = launchHost(sandbox, bus.address, {
    binary,
    debugPort,
    // The baseline has no second launch: it shows its window from the start.
    env: shown && program === 'baseline' ? { QZ_BASELINE_SHOW: '1' } : {},
  });
  try {
    await tray.waitForItem(60000);
    if (shown && program === 'host') {
      await sleep(5);
      // A second launch hands over to the first, which shows its window.
      const second = launchHost(sandbox, bus.address, { binary });
      await second.exited;
    }
    if (closed) {
      await sleep(5);
      for (const w of await windowsOf(host.child.pid)) await closeWindow(w.id);
    }
    await sleep(settle);
    if (screenshot) await screenshotDisplay(screenshot);
    const pid = host.child.pid;
    let perf = null;
    if (perfFile) {
      // Every thread of the program (the engine's processes are its children
      // but not its threads; the breakdown above shows they cost little).
      perf = spawn('perf', ['record', '-g', '-F', '999', '-o', perfFile, '-p', String(pid), '--', 'sleep', String(seconds)],
        { stdio: 'ignore' });
    }
    const before = threadTimes(pid);
    const t0 = Date.now();
    await sleep(seconds);
    const after = threadTimes(pid);
    const window = (Date.now() - t0) / 1000;
    if (perf) await new Promise((r) => perf.once('exit', r));
    const state = closed ? ', window shown and closed' : shown ? ', window shown' : ', hidden';
    console.log(`${program}${state}: CPU per thread over ${seconds} s after ${settle} s`);
    printTable(diff(before, after), window);
    const rounds = await statusReadRounds(pid, 21);
    const gaps = rounds.slice(1).map((r, i) => ((r.at - rounds[i].at) / 1000).toFixed(2));
    console.log(`status.json read in ${rounds.length} rounds in 21 s, gaps ${gaps.join(' ')} s; ${describeRounds(rounds)}`);
  } catch (err) {
    console.error(host.output());
    throw err;
  } finally {
    host.child.kill('SIGKILL');
    await host.exited;
    if (wm) await wm.stop();
    stopSandboxCapture(sandbox);
    await bus.stop();
    fs.rmSync(sandbox.root, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
