// The boot in a real browser with the fake shell: every launch route, the
// owner flag, the 30 s re-check, the waiting and retirement screens.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import {
  PAIRED_CONFIG, healthyStatus, installedDaemon, pairing, retirementAnswer, scriptedDaemonShell, updateScenario,
} from './support/scripted-daemon.js';

const OWNER_KEY = 'quorvane.owner-entitlement.v1';
const T0 = Date.UTC(2026, 0, 10, 20, 0, 0);
const PATH_ONLY = { savedVariablesPath: PAIRED_CONFIG.savedVariablesPath };

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

async function open({ storage, hash, context, ...sim }) {
  return harness.openPage({ shell: scriptedDaemonShell(installedDaemon(sim)), storage, hash, context, clock: { time: T0 } });
}

const visibleScreens = (page) => page.evaluate(() => ['startup-status', 'wizard', 'dashboard', 'retirement']
  .filter((id) => !document.getElementById(id).hidden));
// Screens that involve loading a module (the wizard) settle in real time.
const waitForScreens = (page, ids) => page.waitForFunction((want) => JSON.stringify(
  ['startup-status', 'wizard', 'dashboard', 'retirement'].filter((id) => !document.getElementById(id).hidden),
) === JSON.stringify(want), ids, { polling: 50, timeout: 10000 });
const count = async (app, command) => (await app.callsTo(command)).length;
const retirementChecks = async (app) => (await app.callsTo('run_daemon'))
  .filter((call) => call.args.args[0] === 'retirement-status').length;
const ownerFlag = (page) => page.evaluate((key) => localStorage.getItem(key), OWNER_KEY);

describe('launch routes', () => {
  test('first launch ever: the wizard opens at Welcome after about 2.1 s of reads, window shown', async () => {
    const app = await open({ retirement: 'unpaired' });
    try {
      await app.page.clock.runFor(2000);
      assert.equal(await count(app, 'read_status'), 6, 'still reading at 2.0 s');
      assert.equal(await count(app, 'show_window'), 0);
      assert.deepEqual(await visibleScreens(app.page), [], 'the start-up card is gone once the server answered');
      await app.page.clock.runFor(500);
      await waitForScreens(app.page, ['wizard']);
      assert.equal(await count(app, 'read_status'), 7);
      assert.equal(await count(app, 'read_config'), 7);
      assert.equal(await count(app, 'show_window'), 1);
      assert.equal(await count(app, 'start_capture'), 0);
      const current = await app.page.evaluate(() => document.querySelector('#steps [aria-current]')?.dataset.step);
      assert.equal(current, 'welcome');
      assert.equal(await ownerFlag(app.page), null, 'unpaired sets no owner flag');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  const hiddenDashboardCases = [
    ['a paired install at logon before status.json exists', { config: PAIRED_CONFIG }, 1],
    ['a status daemonVersion alone', { status: healthyStatus(T0) }, 1],
    ['only Classic Era paired', { config: { profiles: { classic_era: { paired: true } } } }, 1],
    ['only a top-level savedVariablesPath (reads go on for the daemon)', { config: PATH_ONLY }, 7],
  ];
  for (const [name, files, reads] of hiddenDashboardCases) {
    test(`${name}: dashboard, window hidden, capture started`, async () => {
      const app = await open({ retirement: 'owner', ...files });
      try {
        await app.page.clock.runFor(2500);
        assert.deepEqual(await visibleScreens(app.page), ['dashboard']);
        assert.ok(await app.page.locator('#dashboard .shell').isVisible());
        // The boot's reads: those before the dashboard starts capture (the
        // poll and the views read for themselves after it).
        const bootReads = await app.page.evaluate(() => {
          const calls = __quorvaneFakeShell.calls.map((c) => c.command);
          return calls.slice(0, calls.indexOf('start_capture')).filter((c) => c === 'read_config').length;
        });
        assert.equal(bootReads, reads);
        assert.equal(await count(app, 'show_window'), 0);
        assert.equal(await count(app, 'start_capture'), 1);
        assert.equal(await ownerFlag(app.page), '1', 'owner sets the flag');
        assert.deepEqual(app.errors, []);
      } finally {
        await app.close();
      }
    });
  }

  test('retired: the retirement screen, shown, capture stopped, owner flag cleared, no re-check', async () => {
    const app = await open({ retirement: 'retired', config: PAIRED_CONFIG, storage: { [OWNER_KEY]: '1' } });
    try {
      await app.page.clock.runFor(500);
      assert.deepEqual(await visibleScreens(app.page), ['retirement']);
      assert.equal(await app.page.locator('#retirement .card p').textContent(), 'The Zevovevor is Deprecated, Please Uninstall.');
      assert.equal(await count(app, 'show_window'), 1);
      assert.equal(await count(app, 'stop_capture'), 1);
      assert.equal(await count(app, 'start_capture'), 0);
      assert.equal(await ownerFlag(app.page), null);
      await app.page.clock.runFor(65000);
      assert.equal(await retirementChecks(app), 1);

      // Uninstall: disabled while it runs, usable again when it fails.
      const button = app.page.locator('#retirement-uninstall');
      await button.click();
      assert.equal(await button.isDisabled(), true);
      assert.equal(await count(app, 'uninstall_zevovevor'), 1);
      await app.page.evaluate(() => __sim.release('uninstall_zevovevor', { $fail: 'uninstaller not found' }));
      await app.page.waitForFunction(() => !document.getElementById('retirement-uninstall').disabled);
      await button.click();
      assert.equal(await count(app, 'uninstall_zevovevor'), 2);
    } finally {
      await app.close();
    }
  });

  test('retired clears the owner flag, so a later offline launch waits', async () => {
    const context = await harness.browser.newContext();
    try {
      const first = await open({ retirement: 'retired', storage: { [OWNER_KEY]: '1' }, context });
      await first.page.clock.runFor(500);
      assert.deepEqual(await visibleScreens(first.page), ['retirement']);
      await first.close();
      const later = await open({ retirement: 'offline', config: PAIRED_CONFIG, context });
      await later.page.clock.runFor(2500);
      assert.deepEqual(await visibleScreens(later.page), ['startup-status']);
    } finally {
      await context.close();
    }
  });
});

describe('offline launches and the re-check', () => {
  test('without the owner flag: waiting, capture stopped, hidden; re-checks until the server answers', async () => {
    const app = await open({ retirement: 'offline', config: PAIRED_CONFIG });
    try {
      await app.page.clock.runFor(1000);
      assert.deepEqual(await visibleScreens(app.page), ['startup-status']);
      assert.equal((await app.page.locator('#startup-status .card').textContent()).trim(), 'Checking Zevovevor status…');
      assert.equal(await count(app, 'stop_capture'), 1);
      assert.equal(await count(app, 'read_status'), 0, 'no setup reads while waiting');

      await app.page.clock.runFor(28000);
      assert.equal(await retirementChecks(app), 1, 'nothing before 30 s');
      await app.page.clock.runFor(1500);
      assert.equal(await retirementChecks(app), 2);
      assert.deepEqual(await visibleScreens(app.page), ['startup-status']);
      await app.page.clock.runFor(60000);
      assert.equal(await retirementChecks(app), 4, 'one re-check every 30 s');

      await updateScenario(app.page, { runs: { 'retirement-status': retirementAnswer('owner') } });
      await app.page.clock.runFor(31000);
      assert.deepEqual(await visibleScreens(app.page), ['dashboard']);
      assert.equal(await ownerFlag(app.page), '1');
      assert.equal(await count(app, 'start_capture'), 1);
      assert.equal(await count(app, 'show_window'), 0);
      await app.page.clock.runFor(90000);
      assert.equal(await retirementChecks(app), 5, 'no re-check once the server answered');
    } finally {
      await app.close();
    }
  });

  test('with the owner flag: the dashboard at once, re-checked every 30 s, capture started', async () => {
    const app = await open({ retirement: 'fail', config: PAIRED_CONFIG, storage: { [OWNER_KEY]: '1' } });
    try {
      await app.page.clock.runFor(1000);
      assert.deepEqual(await visibleScreens(app.page), ['dashboard']);
      assert.equal(await count(app, 'start_capture'), 1);
      assert.equal(await count(app, 'stop_capture'), 0);
      await app.page.clock.runFor(60000);
      assert.equal(await retirementChecks(app), 3);
      assert.deepEqual(await visibleScreens(app.page), ['dashboard'], 'a re-check leaves the dashboard alone');
      assert.equal(await count(app, 'start_capture'), 1, 'and does not mount it again');

      await updateScenario(app.page, { runs: { 'retirement-status': retirementAnswer('owner') } });
      await app.page.clock.runFor(30000);
      await app.page.clock.runFor(90000);
      assert.equal(await retirementChecks(app), 4, 'owner ends the re-checks');
      assert.equal(await ownerFlag(app.page), '1');
    } finally {
      await app.close();
    }
  });

  test('unpaired on a re-check: capture stopped, the link step waits for a click, the tray asks, window left hidden', async () => {
    const app = await open({ retirement: 'offline', config: PATH_ONLY, storage: { [OWNER_KEY]: '1' } });
    try {
      await app.page.clock.runFor(2500);
      assert.deepEqual(await visibleScreens(app.page), ['dashboard']);
      await updateScenario(app.page, { runs: { 'retirement-status': retirementAnswer('unpaired') } });
      await app.page.clock.runFor(30000);
      await waitForScreens(app.page, ['wizard']);
      await app.page.waitForFunction(() => __quorvaneFakeShell.callsTo('set_tray_attention').length > 0, null, { polling: 50 });
      assert.equal(await count(app, 'stop_capture'), 1);
      assert.deepEqual((await app.callsTo('set_tray_attention')).map((c) => c.args), [{ on: true }]);
      assert.equal(await count(app, 'show_window'), 0);
      // Nothing opens behind the member's game: no pairing run, no browser.
      assert.equal(await count(app, 'run_pair'), 0);
      assert.equal(await count(app, 'open_url'), 0);
      assert.deepEqual(await app.page.evaluate(() => [...document.querySelectorAll('#step-actions button')]
        .map((b) => b.textContent)), ['Link Anniversary (TBC)']);
      // The machine was built from a bare WoW path: welcome and detect-wow are done.
      const steps = await app.page.evaluate(() => [...document.querySelectorAll('#steps li')]
        .map((li) => `${li.dataset.step}:${li.className.replace('step step-', '')}`));
      assert.deepEqual(steps.slice(0, 3), ['welcome:ok', 'detect-wow:ok', 'pair:active']);
      // The dashboard was unmounted: its poll has stopped.
      const reads = await count(app, 'read_status');
      await app.page.clock.runFor(15000);
      assert.equal(await count(app, 'read_status'), reads);
      assert.equal(await ownerFlag(app.page), '1', 'unpaired leaves the flag as it was');
      // The member opens the window and links: the tray goes back when the dashboard returns.
      await updateScenario(app.page, { events: { run_pair: pairing({ result: { event: 'paired', ok: true } }) } });
      await app.page.evaluate(() => document.querySelector('#step-actions button').click());
      await app.page.clock.runFor(100);
      assert.equal(await count(app, 'run_pair'), 1);
      await app.page.clock.runFor(1100);  // "Linked! ✓"
      for (const step of ['install-addons', 'register-autostart']) {  // the steps after the link
        await app.page.evaluate(() => document.querySelector('#step-actions button').click());
        await app.page.clock.runFor(100);
        assert.ok((await app.callsTo('run_daemon')).some((c) => c.args.args[0] === step), step);
      }
      await waitForScreens(app.page, ['dashboard']);
      assert.deepEqual((await app.callsTo('set_tray_attention')).map((c) => c.args), [{ on: true }, { on: false }]);
    } finally {
      await app.close();
    }
  });
});
