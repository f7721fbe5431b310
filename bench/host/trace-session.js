// One recording of the web engine's own trace through its debugging port, at
// the browser level: no page is attached, so a hidden page stays hidden and a
// loading page loads as it does for a member. Used by engine-trace.js and
// start-trace.js.
import { openSession } from './page-load-watch.js';

/**
 * Records `categories` for `seconds` through the browser's debugger address.
 * Answers the trace's events and `startedAt`, the wall-clock moment the
 * engine acknowledged the start.
 */
export async function recordTrace(webSocketDebuggerUrl, { categories, seconds }) {
  const events = [];
  let finished;
  const complete = new Promise((resolve) => { finished = resolve; });
  const session = openSession(webSocketDebuggerUrl, {
    onEvent(method, params) {
      if (method === 'Tracing.dataCollected') events.push(...params.value);
      if (method === 'Tracing.tracingComplete') finished();
    },
  });
  try {
    await session.opened;
    await session.send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: categories } });
    const startedAt = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    await session.send('Tracing.end');
    await complete;
    return { events, startedAt };
  } finally {
    session.close();
  }
}
