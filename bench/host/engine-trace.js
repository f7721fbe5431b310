// Records the web engine's own trace for a few seconds through its debugging
// port, at the browser level only: no page is attached, so the page keeps
// counting as hidden (a debugger attached to the page makes it visible).
// Prints the busiest threads' tasks with where each was posted from, and
// writes the whole trace (JSON, for chrome://tracing-style viewers).
//
//   node --experimental-websocket bench/host/engine-trace.js PORT [SECONDS] [OUT.json]
// (Node 22 has WebSocket without the flag.) The program must run with
// QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:PORT, e.g. idle-threads.js --debug-port.
import fs from 'node:fs';

const [port, seconds = '5', out = 'engine-trace.json'] = process.argv.slice(2);
if (!port) throw new Error('usage: engine-trace.js PORT [SECONDS] [OUT.json]');
const version = await (await fetch(`http://127.0.0.1:${port}/json/version`)).json();
const socket = new WebSocket(version.webSocketDebuggerUrl);
await new Promise((resolve, reject) => {
  socket.addEventListener('open', resolve);
  socket.addEventListener('error', reject);
});

const events = [];
let finished;
const complete = new Promise((resolve) => { finished = resolve; });
socket.addEventListener('message', (message) => {
  const msg = JSON.parse(message.data);
  if (msg.error) console.error(`the engine refused: ${JSON.stringify(msg.error)}`);
  if (msg.method === 'Tracing.dataCollected') events.push(...msg.params.value);
  if (msg.method === 'Tracing.tracingComplete') finished();
});
let id = 0;
const send = (method, params = {}) => socket.send(JSON.stringify({ id: ++id, method, params }));
send('Tracing.start', {
  transferMode: 'ReportEvents',
  // The V8 sampler's category gives the page's script time by function
  // (renderer-work.js sums it).
  traceConfig: {
    includedCategories: ['*', 'disabled-by-default-cc.debug.scheduler', 'disabled-by-default-viz.debug',
      'disabled-by-default-v8.cpu_profiler'],
  },
});
await new Promise((r) => setTimeout(r, Number(seconds) * 1000));
send('Tracing.end');
await complete;
socket.close();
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
