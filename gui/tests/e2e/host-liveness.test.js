// The real host stays responsive while a desktop service hangs or a data
// file is something no read should wait on: a notification posted to a
// notification server that never answers, or status.json replaced by a FIFO
// or a link to /dev/zero, leaves the tray and the window answering at once;
// the page gets the failure text, and the poll goes on.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { invokeFromPage, makeSandbox, startApp, waitFor, writeDataFile } from './support/host-app.js';
import { startNotificationServer } from './support/notification-server.js';
import { prepareSettledInstall } from './settled-install.js';

const run = promisify(execFile);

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
function probeWindow(page, count = PROBES) {
  return page.evaluate(async ({ count, gap }) => {
    const calls = [];
    for (let i = 0; i < count; i += 1) {
      const at = Date.now();
      const started = performance.now();
      calls.push(globalThis.quorvaneShell.window.isVisible().then(() => ({ at, took: performance.now() - started })));
      await new Promise((resolve) => setTimeout(resolve, gap));
    }
    return Promise.all(calls);
  }, { count, gap: PROBE_GAP_MS });
}

// The same for the tray: its tooltip read over D-Bus, which the host's UI
// thread answers.
async function probeTray(trayItem, count = PROBES) {
  const calls = [];
  for (let i = 0; i < count; i += 1) {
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

describe('status.json that is not a regular file', () => {
  // 30 calls 200 ms apart span 6 s, more than one status poll (5 s).
  const LONG_PROBES = 30;
  const nowSec = () => Math.floor(Date.now() / 1000);
  const status = (connected) => JSON.stringify({
    daemonVersion: '1.4.2', updatedAt: nowSec(), connected, lastSyncAt: nowSec(), lastError: connected ? null : 'guild server unreachable',
  });
  const railTone = (page) => page.evaluate(() => document.querySelector('.rail-dot')?.className ?? '');
  const waitTone = (page, tone, what) => waitFor(async () => (await railTone(page)) === `rail-dot tone-${tone}`,
    { what: `${what} (rail dot ${tone})`, timeoutMs: 20000 });
  // A probe that never comes back fails the test instead of hanging it.
  const within = (promise, ms, what) => Promise.race([
    promise,
    new Promise((_, reject) => { setTimeout(() => reject(new Error(`${what} did not answer within ${ms} ms`)), ms).unref(); }),
  ]);

  let app;
  let statusFile;
  before(async () => {
    // A linked install whose supervisor writes nothing: status.json holds
    // only what the test puts there.
    const prepared = prepareSettledInstall();
    const { dataFolder } = prepared.sandbox;
    const sim = JSON.parse(fs.readFileSync(path.join(dataFolder, 'sim.json'), 'utf8'));
    fs.writeFileSync(path.join(dataFolder, 'sim.json'), JSON.stringify({ ...sim, faults: { supervise: 'hang' } }));
    statusFile = path.join(dataFolder, 'status.json');
    fs.writeFileSync(statusFile, status(true));
    app = await startApp({ sandbox: prepared.sandbox, env: prepared.env, binary: prepared.binary });
    await waitFor(() => app.page.evaluate(() => document.querySelector('#dashboard .shell') !== null), { what: 'the dashboard' });
    await waitTone(app.page, 'ok', 'the first poll');
  });
  after(async () => { await app?.stop(); });

  const replacements = [
    ['a FIFO no one writes to', () => run('mkfifo', [statusFile])],
    ['a link to /dev/zero', () => fs.symlinkSync('/dev/zero', statusFile)],
  ];
  for (const [what, replace] of replacements) {
    test(`${what}: read_status refuses it at once, the tray and the window keep answering, the poll goes on`, async () => {
      fs.rmSync(statusFile);
      await replace();
      const probes = within(Promise.all([probeWindow(app.page, LONG_PROBES), probeTray(app.trayItem, LONG_PROBES)]),
        60000, 'the tray or the window');
      assert.deepEqual(await within(invokeFromPage(app.page, 'read_status', {}), 20000, 'read_status'),
        { ok: false, error: 'not a regular file' });
      // An unreadable status reads as none: the dot stops saying healthy.
      await waitTone(app.page, 'idle', `a poll of ${what}`);
      const [windowCalls, trayCalls] = await probes;
      // The median, not every call: on a loaded two-core machine a single
      // call may be held up by the scheduler, while a UI thread blocked on
      // the file holds up every call made after it.
      for (const [who, calls] of [['window', windowCalls], ['tray', trayCalls]]) {
        const took = calls.map((c) => c.took);
        assert.ok(median(took) < RESPONSIVE_MS, `${who} calls (ms): ${took.map(Math.round).join(', ')}`);
      }

      fs.rmSync(statusFile);
      fs.writeFileSync(statusFile, status(false));
      await waitTone(app.page, 'err', 'the poll after the file is back');
      assert.equal(app.host.child.exitCode, null, `the host exited: ${app.host.output()}`);
      assert.equal(app.host.child.signalCode, null, `the host was killed: ${app.host.output()}`);
    });
  }
});
