// One recording of the web engine's own trace through its debugging port, at
// the browser level: no page is attached, so a hidden page stays hidden and a
// loading page loads as it does for a member. Used by engine-trace.js and
// start-trace.js.
import { Socket } from './page-load-watch.js';

/**
 * Records `categories` for `seconds` through the browser's debugger address.
 * Answers the trace's events and `startedAt`, the wall-clock moment the
 * engine acknowledged the start.
 */
export async function recordTrace(webSocketDebuggerUrl, { categories, seconds }) {
  const socket = new Socket(webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    socket.addEventListener('open', resolve);
    socket.addEventListener('error', reject);
  });
  const events = [];
  let finished;
  const complete = new Promise((resolve) => { finished = resolve; });
  let startedAt = 0;
  socket.addEventListener('message', (message) => {
    const msg = JSON.parse(message.data);
    if (msg.error) console.error(`the engine refused: ${JSON.stringify(msg.error)}`);
    if (msg.id === 1) startedAt = Date.now();
    if (msg.method === 'Tracing.dataCollected') events.push(...msg.params.value);
    if (msg.method === 'Tracing.tracingComplete') finished();
  });
  let id = 0;
  const send = (method, params = {}) => socket.send(JSON.stringify({ id: ++id, method, params }));
  send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: categories } });
  await new Promise((r) => setTimeout(r, seconds * 1000));
  send('Tracing.end');
  await complete;
  socket.close();
  return { events, startedAt };
}
