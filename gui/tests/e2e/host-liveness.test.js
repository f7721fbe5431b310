// The real host stays responsive while a desktop service hangs: a
// notification posted to a notification server that never answers leaves
// the tray and the window answering at once, and the page gets the
// failure text once the host stops waiting for the service.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, startApp, waitFor, writeDataFile } from './support/host-app.js';
import { startNotificationServer } from './support/notification-server.js';

// How often the tray and the window are asked, and how far apart, while the
// notification is pending: 12 calls 200 ms apart span 2.4 s of the wait.
const PROBES = 12;
const PROBE_GAP_MS = 200;
// The responsiveness bound for one call that reaches the UI thread.
const RESPONSIVE_MS = 100;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// Window calls made from the page (they are answered on the host's UI
// thread), fired on a fixed beat without waiting for the previous answer,
// so that a blocked thread shows in every call made while it is blocked,
// not only in the first. Resolves with each call's start (Date.now()) and
// round trip in ms.
function probeWindow(page) {
  return page.evaluate(async ({ count, gap }) => {
    const calls = [];
    for (let i = 0; i < count; i += 1) {
      const at = Date.now();
      const started = performance.now();
      calls.push(globalThis.quorvaneShell.window.isVisible().then(() => ({ at, took: performance.now() - started })));
      await new Promise((resolve) => setTimeout(resolve, gap));
    }
    return Promise.all(calls);
  }, { count: PROBES, gap: PROBE_GAP_MS });
}

// The same for the tray: its tooltip read over D-Bus, which the host's UI
// thread answers.
async function probeTray(trayItem) {
  const calls = [];
  for (let i = 0; i < PROBES; i += 1) {
    const at = Date.now();
    const started = performance.now();
    calls.push(trayItem.toolTip().then(() => ({ at, took: performance.now() - started })));
    await new Promise((resolve) => setTimeout(resolve, PROBE_GAP_MS));
  }
  return Promise.all(calls);
}

describe('a notification server that never answers', () => {
  let app;
  let hung;
  before(async () => {
    // The guild server is unreachable: the page waits on its start-up card,
    // sends nothing on its own and leaves the window hidden.
    const sandbox = makeSandbox();
    writeDataFile(sandbox, 'sim.json', JSON.stringify({ retirement: 'offline' }));
    app = await startApp({ sandbox });
    await app.notificationsBus.releaseName('org.freedesktop.Notifications');
    hung = await startNotificationServer(app.bus.connect(), { answer: false });
  });
  after(async () => { await app?.stop(); });

  test('the tray and the window answer while the notification waits, then the page gets the failure', async () => {
    // Sent from the page without waiting for it; its outcome and the moment
    // it settled are kept.
    const probes = Promise.all([probeWindow(app.page), probeTray(app.trayItem)]);
    await app.page.evaluate(() => {
      globalThis.qzNotifySettledAt = null;
      globalThis.qzNotifyOutcome = globalThis.quorvaneShell.notification
        .sendNotification({ title: 'Quorvane Zevovevor', body: 'into the void' })
        .then(() => 'sent', (error) => `failed: ${error}`)
        .then((outcome) => { globalThis.qzNotifySettledAt = Date.now(); return outcome; });
    });
    const posted = await hung.waitForNotification();
    assert.equal(posted.body, 'into the void');
    const [windowCalls, trayCalls] = await probes;

    const outcome = await waitFor(async () => {
      const settled = await app.page.evaluate(() => globalThis.qzNotifySettledAt !== null);
      return settled && app.page.evaluate(() => globalThis.qzNotifyOutcome);
    }, { what: 'the notification to fail', timeoutMs: 20000 });
    assert.match(outcome, /^failed: notification: /);
    assert.equal(hung.received.length, 1);

    // Only the calls made while the host still waited for the server count.
    // Of those, the median must be quick, not every one: on a loaded two-core
    // machine a single call may be held up by the scheduler, while a UI
    // thread blocked on the service holds up all of them (each for seconds).
    const settledAt = await app.page.evaluate(() => globalThis.qzNotifySettledAt);
    for (const [what, calls] of [['window', windowCalls], ['tray', trayCalls]]) {
      const meanwhile = calls.filter((c) => c.at < settledAt).map((c) => c.took);
      const shown = `${what} calls while the notification waited (ms): ${meanwhile.map(Math.round).join(', ')}`;
      assert.ok(meanwhile.length >= PROBES / 2, shown);
      assert.ok(median(meanwhile) < RESPONSIVE_MS, shown);
    }
  });
});
