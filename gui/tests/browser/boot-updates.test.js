// The boot's update duties in a real browser with the fake shell and its
// fake updater: the relaunch verification at the end of the first full boot,
// and the silent update once per page life and every 6 hours. The window is
// never shown by any of it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { PAIRED_CONFIG, healthyStatus, installedDaemon, scriptedDaemonShell } from './support/scripted-daemon.js';

const PENDING_KEY = 'quorvane:pending-update-version:v1';
const OWNER_KEY = 'quorvane.owner-entitlement.v1';
const T0 = Date.UTC(2026, 7, 12, 18, 0, 0);
const SIX_HOURS = 21600000;

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

const count = async (app, command) => (await app.callsTo(command)).length;
const pendingRecord = (page) => page.evaluate((key) => localStorage.getItem(key), PENDING_KEY);
const trayCalls = async (app) => (await app.callsTo('set_tray_attention')).map((c) => c.args.on);
const notifications = (page) => page.evaluate(() => __quorvaneFakeShell.notifications);

async function boot({ storage, updater, retirement = 'owner', daemonVersion }) {
  const app = await harness.openPage({
    shell: scriptedDaemonShell(installedDaemon({
      retirement,
      config: PAIRED_CONFIG,
      status: healthyStatus(T0, { daemonVersion }),
      devBuild: false,
    }), updater ? { updater } : {}),
    storage,
    clock: { time: T0 },
  });
  await app.page.clock.runFor(10);
  await app.page.waitForSelector('#dashboard .shell');
  return app;
}

describe('relaunch verification', () => {
  test('the new daemon came up: record and tray cleared, dashboard hidden, no notification', async () => {
    const app = await boot({ storage: { [PENDING_KEY]: '0.2.70' }, daemonVersion: '0.2.70' });
    try {
      await app.page.clock.runFor(1000);
      assert.equal(await pendingRecord(app.page), null);
      assert.deepEqual(await trayCalls(app), [false]);
      assert.deepEqual(await notifications(app.page), []);
      assert.equal(await count(app, 'show_window'), 0);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  test('the new version never reports: after a minute the tray lights and the notification posts; window hidden, record kept', async () => {
    const app = await boot({ storage: { [PENDING_KEY]: '0.2.70' }, daemonVersion: '0.2.69' });
    const { page } = app;
    try {
      await page.clock.runFor(50000);
      assert.deepEqual(await trayCalls(app), [], 'still verifying; the healthy poll makes no tray call');
      await page.clock.runFor(15000);
      assert.deepEqual(await trayCalls(app), [true]);
      assert.deepEqual(await notifications(page), [{ title: 'Quorvane Zevovevor',
        body: 'Update 0.2.70 installed, but the Zevovevor did not reconnect - click the tray icon when you are out of danger.' }]);
      assert.equal(await pendingRecord(page), '0.2.70');
      assert.equal(await count(app, 'show_window'), 0);
      assert.equal(await page.evaluate(() => document.getElementById('dashboard').hidden), false, 'the hidden page holds the dashboard');
    } finally {
      await app.close();
    }
  });
});

describe('the silent update', () => {
  test('at boot once per page life, however many re-checks run, and again every 6 hours', async () => {
    const app = await boot({
      storage: { [OWNER_KEY]: '1' },
      retirement: 'offline', // re-checks every 30 s
      daemonVersion: '0.2.69',
      updater: { offer: { version: '0.2.70' }, chunks: [1000, 2000], chunkMs: 200 },
    });
    const { page } = app;
    try {
      await page.clock.runFor(1000);
      // The dashboard's shared check asks the updater too, but only the silent path installs.
      assert.equal(await count(app, 'updater|check'), 2);
      assert.deepEqual((await app.callsTo('updater|download_and_install')).map((c) => c.args), [{ version: '0.2.70' }]);
      assert.equal(await pendingRecord(page), '0.2.70');
      assert.equal(await count(app, 'stop_capture'), 1, 'the old daemon stopped after the install');
      await page.clock.runFor(90000);
      const rechecks = (await app.callsTo('run_daemon')).filter((c) => c.args.args[0] === 'retirement-status').length;
      assert.ok(rechecks >= 4, `re-checks ran (${rechecks})`);
      assert.equal(await count(app, 'updater|check'), 2, 'the hook was installed once');
      assert.equal(await count(app, 'updater|download_and_install'), 1);

      await page.clock.fastForward(SIX_HOURS);
      await page.clock.runFor(1000);
      assert.equal(await count(app, 'updater|check'), 3);
      assert.equal(await count(app, 'updater|download_and_install'), 2);
      assert.equal(await count(app, 'show_window'), 0);
    } finally {
      await app.close();
    }
  });
});
