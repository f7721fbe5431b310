// Records the web engine's own trace of one cold start: the program starts
// with a debugging port, and as soon as the port answers, a browser-level
// trace begins (no page is attached, so the page loads as it does for a
// member). Writes the trace (JSON, for chrome://tracing-style viewers) and
// prints what the page's renderer main thread did from the document to
// the load (renderer-work.js reads the same file for more).
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" node \
//     bench/host/start-trace.js [--program host|baseline] [--seconds 4] [--out start-trace.json]
import fs from 'node:fs';
import path from 'node:path';

import { startPrivateBus } from '../../gui/tests/e2e/support/private-bus.js';
import { startTrayWatcher } from '../../gui/tests/e2e/support/sni-watcher.js';
import { freePort, hostBinary, launchHost, stopSandboxCapture } from '../../gui/tests/e2e/support/host-app.js';
import { baselineBinary } from './bench-launch.js';
import { recordTrace } from './trace-session.js';
import { healthyInstall } from './healthy-install.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const program = option('--program', 'host');
const seconds = Number(option('--seconds', 4));
const out = path.resolve(option('--out', 'start-trace.json'));
const binary = { host: hostBinary, baseline: baselineBinary }[program];
if (!binary) throw new Error(`--program: host or baseline, not ${program}`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's renderer main thread from the document's arrival to the load:
// each step of the page's own (the script's compile and run, the style and
// layout the load waits for) with its start (ms after the document) and
// length, then the functions the script's run spent its samples in.
function printPageStart(events) {
  const main = events.find((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain'
    && events.some((f) => f.pid === e.pid && f.name === 'v8.compileModule'));
  if (!main) {
    console.log('no module compile in the trace: it began after the page had loaded (run again)');
    return;
  }
  const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid && typeof e.ts === 'number')
    .sort((a, b) => a.ts - b.ts);
  const compile = onMain.find((e) => e.name === 'v8.compileModule');
  const documentEnd = [...onMain].reverse().find((e) => e.name === 'ResourceFinish' && e.ts < compile.ts)?.ts
    ?? compile.ts;
  const loaded = onMain.find((e) => e.name === 'LoadFinished' && e.ts > compile.ts)?.ts ?? Infinity;
  // The text shaping inside the layout: each face the first layout needs is
  // matched through the browser and opened there (the `fonts` category).
  const steps = ['v8.compileModule', 'v8.evaluateModule', 'UpdateLayoutTree', 'Layout', 'ParseAuthorStyleSheet',
    'FunctionCall', 'NGInlineNode::ShapeText', 'FontServiceThread::MatchFamilyName', 'FontLoader::openStream'];
  const ms = (us) => (us / 1000).toFixed(1);
  console.log(`page start, renderer main thread (ms after the document; load after ${ms(loaded - documentEnd)})`);
  for (const e of onMain) {
    if (e.ph !== 'X' || !steps.includes(e.name) || e.ts < documentEnd - 50000 || e.ts > loaded) continue;
    const what = e.args?.data?.url || e.args?.data?.functionName || e.args?.family_name || e.args?.name || '';
    console.log(`  ${ms(e.ts - documentEnd).padStart(7)}  ${ms(e.dur).padStart(6)}  ${e.name} ${what}`);
  }
  const evaluate = onMain.find((e) => e.name === 'v8.evaluateModule');
  if (evaluate) printSamples(events, main.pid, evaluate.ts, evaluate.ts + evaluate.dur);
}

// The V8 sampler's samples between two moments, by function (self).
function printSamples(events, pid, from, to) {
  const nodes = new Map();
  const counts = new Map();
  const clock = new Map();
  for (const e of events) if (e.name === 'Profile' && e.pid === pid) clock.set(e.id, e.args.data.startTime);
  for (const e of events.filter((f) => f.name === 'ProfileChunk' && f.pid === pid).sort((a, b) => a.ts - b.ts)) {
    const data = e.args?.data?.cpuProfile;
    if (!data) continue;
    for (const n of data.nodes ?? []) nodes.set(`${e.id}:${n.id}`, n.callFrame);
    let t = clock.get(e.id) ?? 0;
    (data.samples ?? []).forEach((sample, i) => {
      t += e.args.data.timeDeltas?.[i] ?? 0;
      if (t < from || t > to) return;
      const frame = nodes.get(`${e.id}:${sample}`);
      const name = frame ? `${frame.functionName || '(top level)'} ${(frame.url || '').split('/').pop()}` : '?';
      if (!/^\((idle|root)\)/.test(name)) counts.set(name, (counts.get(name) ?? 0) + 1);
    });
    clock.set(e.id, t);
  }
  const total = [...counts.values()].reduce((a, b) => a + b, 0);
  console.log(`  the script's run: ${total} samples, by function (self)`);
  for (const [name, count] of [...counts].sort((a, b) => b[1] - a[1]).slice(0, 8)) {
    console.log(`    ${String(count).padStart(5)}  ${name}`);
  }
}

const bus = await startPrivateBus();
const tray = await startTrayWatcher(bus.connect());
const sandbox = healthyInstall('qz-trace-');
const port = await freePort();
const launchedAt = Date.now();
const host = launchHost(sandbox, bus.address, { binary, debugPort: port });
const trayWait = tray.waitForItem(60000).then(() => Date.now() - launchedAt);
try {
  let version = null;
  while (!version) {
    if (Date.now() - launchedAt > 60000) throw new Error('the debugging port never answered');
    try {
      version = await (await fetch(`http://127.0.0.1:${port}/json/version`)).json();
    } catch {
      await sleep(5);
    }
  }
  const { events, startedAt: startedWallClock } = await recordTrace(version.webSocketDebuggerUrl, {
    seconds,
    categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'loading', 'navigation',
      'blink', 'v8', 'v8.execute', 'disabled-by-default-v8.compile', 'disabled-by-default-v8.cpu_profiler',
      'toplevel', 'renderer.scheduler', 'ipc', 'mojom', 'browser', 'benchmark', 'fonts'],
  });
  const startedAt = startedWallClock - launchedAt;
  fs.writeFileSync(out, JSON.stringify(events));
  console.log(`${program}: tray after ${await trayWait} ms, trace start acknowledged ${startedAt} ms after launch, `
    + `${events.length} events in ${out}`);
  printPageStart(events);
} finally {
  host.child.kill('SIGKILL');
  await host.exited;
  stopSandboxCapture(sandbox);
  await bus.stop();
  fs.rmSync(sandbox.root, { recursive: true, force: true });
}
