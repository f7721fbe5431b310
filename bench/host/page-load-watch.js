// When a started program's page finished loading, read through its
// debugging port without weighing on the load. A debugger that attaches in
// full while the page is still loading (enabling its domains and running
// its own scripts in the page's renderer, as Playwright's connection does)
// does its work on the renderer's main thread between the page's own tasks,
// and the load it watches ends that much later: the page that is still
// loading when the watcher arrives pays for it, the one that already loaded
// does not. This watcher opens one bare session on the page's target,
// enables nothing, asks one question that answers at the load event, and
// reads the moment from the page's navigation timing.
import { createRequire } from 'node:module';

import { waitFor } from '../../gui/tests/e2e/support/host-app.js';

// Node's own WebSocket where it has one (22, or 20 with
// --experimental-websocket), else the one Playwright carries.
const Socket = globalThis.WebSocket ?? createRequire(import.meta.url)('playwright-core/lib/utilsBundle').ws;

// Answers once the page's own document (not the blank one before the
// navigation) has run its load event: its navigation timing, in ms after
// the time origin, and the time origin (epoch ms).
const LOADED = `new Promise((resolve) => {
  const answer = () => {
    const nav = performance.getEntriesByType('navigation')[0];
    resolve(JSON.stringify({
      url: location.href, origin: performance.timeOrigin,
      responseEnd: nav ? nav.responseEnd : 0,
      domContentLoaded: nav ? nav.domContentLoadedEventEnd : 0,
      loadEnd: nav ? nav.loadEventEnd : 0,
    }));
  };
  if (location.href === 'about:blank') resolve('');
  else if (document.readyState === 'complete') setTimeout(answer);
  else addEventListener('load', () => setTimeout(answer), { once: true });
})`;

/**
 * One debugging session over `url`: `send` answers a command's result (or
 * rejects with the engine's error); `onEvent(method, params)` hears the
 * engine's events.
 */
export function openSession(url, { onEvent = () => {} } = {}) {
  const socket = new Socket(url);
  const waiting = new Map();
  let nextId = 0;
  socket.addEventListener('message', (message) => {
    const msg = JSON.parse(message.data);
    if (msg.method) onEvent(msg.method, msg.params);
    const call = waiting.get(msg.id);
    if (!call) return;
    waiting.delete(msg.id);
    if (msg.error) call.reject(new Error(msg.error.message));
    else call.resolve(msg.result);
  });
  const closed = () => {
    for (const call of waiting.values()) call.reject(new Error('the debugging session closed'));
    waiting.clear();
  };
  socket.addEventListener('close', closed);
  socket.addEventListener('error', closed);
  return {
    opened: new Promise((resolve, reject) => {
      socket.addEventListener('open', resolve, { once: true });
      socket.addEventListener('error', () => reject(new Error('the debugging session did not open')), { once: true });
    }),
    send(method, params = {}) {
      const id = (nextId += 1);
      return new Promise((resolve, reject) => {
        waiting.set(id, { resolve, reject });
        socket.send(JSON.stringify({ id, method, params }));
      });
    },
    close: () => socket.close(),
  };
}

/**
 * Waits for the page of the program whose debugging port is `port` to load;
 * answers its navigation timing as epoch ms: `origin` (navigation start),
 * `documentAt`, `domContentLoadedAt`, `loadedAt`.
 */
export async function pageLoadTiming(port, { timeoutMs = 60000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  const target = await waitFor(async () => {
    const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    return targets.find((t) => t.type === 'page' && !t.url.startsWith('devtools')) ?? null;
  }, { intervalMs: 10, timeoutMs, what: "the page's debugging target" });
  const session = openSession(target.webSocketDebuggerUrl);
  try {
    await session.opened;
    while (Date.now() < deadline) {
      // The blank document before the navigation answers at once (empty),
      // and a navigation replacing the document ends the question with an
      // error: ask again either way.
      const result = await session.send('Runtime.evaluate', {
        expression: LOADED, awaitPromise: true, returnByValue: true,
      }).catch(() => null);
      const text = result?.result?.value;
      if (text) {
        const t = JSON.parse(text);
        return {
          url: t.url,
          origin: t.origin,
          documentAt: t.origin + t.responseEnd,
          domContentLoadedAt: t.origin + t.domContentLoaded,
          loadedAt: t.origin + t.loadEnd,
        };
      }
      await new Promise((r) => setTimeout(r, 10));
    }
    throw new Error("timed out waiting for the page's load");
  } finally {
    session.close();
  }
}
