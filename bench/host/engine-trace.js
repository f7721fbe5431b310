// Records the web engine's own trace for a few seconds through its debugging
// port, at the browser level only: no page is attached, so the page keeps
// counting as hidden (a debugger attached to the page makes it visible).
// Prints the busiest threads' tasks with where each was posted from, and
// writes the whole trace (JSON, for chrome://tracing-style viewers).
//
//   node bench/host/engine-trace.js PORT [SECONDS] [OUT.json]
// (Node's own WebSocket where it has one, else Playwright's.) The program must run with
// QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:PORT, e.g. idle-threads.js --debug-port.
import fs from 'node:fs';

import { recordTrace } from './trace-session.js';

const [port, seconds = '5', out = 'engine-trace.json'] = process.argv.slice(2);
if (!port) throw new Error('usage: engine-trace.js PORT [SECONDS] [OUT.json]');
const version = await (await fetch(`http://127.0.0.1:${port}/json/version`)).json();
// The V8 sampler's category gives the page's script time by function
// (renderer-work.js sums it).
const { events } = await recordTrace(version.webSocketDebuggerUrl, {
  seconds: Number(seconds),
  categories: ['*', 'disabled-by-default-cc.debug.scheduler', 'disabled-by-default-viz.debug',
    'disabled-by-default-v8.cpu_profiler'],
});
fs.writeFileSync(out, JSON.stringify(events));

const threadNames = new Map(events.filter((e) => e.name === 'thread_name').map((e) => [e.tid, e.args.name]));
const tasks = new Map();
for (const e of events) {
  if (e.name !== 'ThreadControllerImpl::RunTask' && e.name !== 'ThreadPool_RunTask') continue;
  const key = `${threadNames.get(e.tid) ?? e.tid}  ${e.args?.src_file ?? '?'}`;
  tasks.set(key, (tasks.get(key) ?? 0) + 1);
}
console.log(`tasks run in ${seconds} s, by thread and the source file that posted them:`);
for (const [key, count] of [...tasks].sort((a, b) => b[1] - a[1]).slice(0, 15)) {
  console.log(`  ${String(count).padStart(5)}  ${key}`);
}
console.log(`trace written to ${out}`);
