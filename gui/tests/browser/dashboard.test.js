// The dashboard shell in a real browser with the fake shell: the poll and
// its background effects on an injected clock, the game tabs, the router,
// the keyboard, the toast, the actions, and text never taken as markup.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { diagnosticsFileName } from '../../src/lib/dashboard/diagnostics-save.js';
import { startPageHarness } from './support/browser.js';
import { BLANK_PATH } from './support/static-server.js';
import { PAIRED_CONFIG, healthyStatus, installedDaemon, scriptedDaemonShell } from './support/scripted-daemon.js';

const T0 = Date.UTC(2026, 0, 10, 20, 0, 0);
const SHORT_ALARM = '?alarm-grace-ms=0&alarm-sustain-ms=10000&alarm-recover-grace-ms=10000';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

const count = async (app, command) => (await app.callsTo(command)).length;
const title = (page) => page.locator('.pane-hd h1').textContent();
const waitForTitle = (page, text) => page.waitForFunction((t) => document.querySelector('.pane-hd h1')?.textContent === t, text);
const hash = (page) => page.evaluate(() => location.hash);
// A status written "now" by the page's own (fake) clock.
const setHealthy = (page) => page.evaluate(() => {
  const now = Math.floor(Date.now() / 1000);
  __sim.status = { daemonVersion: '1.4.2', connected: true, lastSyncAt: now - 5, updatedAt: now, lastError: null };
});
const markView = (page) => page.evaluate(() => { document.querySelector('.pane-body .view').dataset.marked = '1'; });
const viewIsMarked = (page) => page.evaluate(() => document.querySelector('.pane-body .view')?.dataset.marked === '1');

/** The app booted to its dashboard. */
async function openDashboard({ query = '', hashPart = '', ...sim } = {}) {
  const app = await harness.openPage({
    shell: scriptedDaemonShell(installedDaemon({ config: PAIRED_CONFIG, ...sim })),
    path: `/index.html${query}`,
    hash: hashPart,
    clock: { time: T0 },
  });
  await app.page.clock.runFor(10);
  await app.page.waitForSelector('#dashboard .shell');
  return app;
}

describe('the poll and its background effects', () => {
  test('a lost daemon: tray on a flip, silent restart, Status and one notification; never the window', async () => {
    const app = await openDashboard({ query: SHORT_ALARM, hashPart: '#/updates', status: healthyStatus(T0) });  // a view that reads no file at mount
    try {
      const { page } = app;
      assert.equal(await count(app, 'read_config'), 2, 'the boot read and the poll at mount');
      await page.clock.runFor(15000);
      assert.equal(await count(app, 'read_config'), 5, 'one poll every 5 s');
      assert.equal(await count(app, 'set_tray_attention'), 0, 'a healthy install makes no tray call');
      assert.equal(await page.locator('.rail-dot').getAttribute('class'), 'rail-dot tone-ok');
      assert.equal(await page.locator('.hd-dot').getAttribute('class'), 'hd-dot tone-ok');

      await page.evaluate(() => { __sim.status = null; });  // status.json gone
      await page.clock.runFor(5000);                          // 20 s: episode begins
      assert.deepEqual((await app.callsTo('set_tray_attention')).map((c) => c.args), [{ on: true }]);
      assert.equal(await page.locator('.rail-dot').getAttribute('class'), 'rail-dot tone-idle');
      assert.equal(await count(app, 'start_capture'), 1, 'only the dashboard start so far');
      await page.clock.runFor(10000);                         // 30 s: sustained
      assert.equal(await count(app, 'start_capture'), 2, 'one silent restart');
      assert.equal(await hash(page), '#/updates');
      await page.clock.runFor(10000);                         // 40 s: recover grace over
      assert.equal(await hash(page), '#/status');
      assert.equal(await title(page), 'Status');
      const notes = await page.evaluate(() => __quorvaneFakeShell.notifications);
      assert.deepEqual(notes, [{ title: 'Quorvane Zevovevor',
        body: 'Lost connection to the guild — click the tray icon when you\'re out of danger.' }]);
      await page.clock.runFor(20000);
      assert.equal(await count(app, 'set_tray_attention'), 1, 'no repeat while the state holds');
      assert.equal((await page.evaluate(() => __quorvaneFakeShell.notifications)).length, 1);

      await setHealthy(page);
      await page.clock.runFor(5000);
      assert.deepEqual((await app.callsTo('set_tray_attention')).map((c) => c.args), [{ on: true }, { on: false }]);

      // A second episode within 15 minutes: Status again, but no second notification.
      await page.evaluate(() => { location.hash = '#/settings'; __sim.status = null; });
      await page.clock.runFor(30000);
      assert.equal(await hash(page), '#/status');
      assert.equal(await count(app, 'start_capture'), 3);
      assert.equal((await page.evaluate(() => __quorvaneFakeShell.notifications)).length, 1);
      assert.equal(await count(app, 'show_window'), 0, 'the poll never shows the window');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  test('a rejected silent restart escalates on the next poll', async () => {
    const app = await openDashboard({ query: SHORT_ALARM, status: null });
    try {
      await app.page.evaluate(() => { __sim.calls.start_capture = { $fail: 'failed to start capture: program not found' }; });
      await app.page.clock.runFor(10000);
      assert.equal(await count(app, 'start_capture'), 2);
      assert.equal((await app.page.evaluate(() => __quorvaneFakeShell.notifications)).length, 0);
      await app.page.clock.runFor(5000);
      assert.equal((await app.page.evaluate(() => __quorvaneFakeShell.notifications)).length, 1);
    } finally {
      await app.close();
    }
  });
});

  test('on Status, a poll reads each file once and the view shows what it read', async () => {
    const app = await openDashboard({ status: healthyStatus(T0) });
    try {
      const { page } = app;
      const headline = () => page.locator('.lead-title').textContent();
      await page.clock.runFor(200);
      const reads = { status: await count(app, 'read_status'), config: await count(app, 'read_config') };
      const before = await headline();
      await page.evaluate(() => { __sim.status = { ...__sim.status, connected: false, lastError: 'upload refused' }; });
      await page.clock.runFor(10000);
      assert.deepEqual({ status: await count(app, 'read_status'), config: await count(app, 'read_config') },
        { status: reads.status + 2, config: reads.config + 2 }, 'two polls, one read of each file apiece');
      assert.notEqual(await headline(), before, 'the view drew the poll\'s read');
      assert.equal(await page.locator('.error-panel .error-text').textContent(), 'upload refused');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

describe('game tabs', () => {
  test('a tab list by keyboard: one Tab stop, arrows and Home/End move and choose, focus stays on the chosen tab', async () => {
    const app = await openDashboard({ status: healthyStatus(T0) });
    const { page } = app;
    try {
      await page.evaluate(() => {
        __sim.config = { ...__sim.config, profiles: { anniversary: { paired: true } } };
        __sim.runs['profile-manifest'] = { profiles: [{ id: 'anniversary', displayName: 'Anniversary (TBC)' }, { id: 'classic_era', displayName: 'Classic Era' }] };
      });
      await page.clock.runFor(5000);
      await page.waitForSelector('.hd-tab[data-profile="classic_era"]');
      const stops = await page.locator('.hd-tab').evaluateAll((nodes) => nodes.map((n) => n.tabIndex));
      assert.deepEqual(stops, [0, -1], 'only the chosen tab is a Tab stop');
      await page.locator('.hd-tab.on').focus();
      const where = () => page.evaluate(() => ({
        focused: document.activeElement?.dataset.profile ?? document.activeElement?.tagName,
        chosen: document.querySelector('.hd-tab.on')?.dataset.profile,
      }));
      const keys = [
        ['ArrowRight', 'classic_era'],
        ['ArrowRight', 'anniversary'],  // wraps round
        ['End', 'classic_era'],
        ['Home', 'anniversary'],
        ['ArrowLeft', 'classic_era'],
      ];
      for (const [key, profile] of keys) {
        await page.keyboard.press(key);
        assert.deepEqual(await where(), { focused: profile, chosen: profile }, key);
      }
    } finally {
      await app.close();
    }
  });

  test('tabs appear with profiles, select on click, and snap back when profiles go away', async () => {
    const app = await openDashboard({ status: healthyStatus(T0) });
    const { page } = app;
    try {
      assert.equal(await page.locator('.hd-tabs').isHidden(), true, 'no profiles, no strip');
      await page.evaluate(() => {
        __sim.config = { ...__sim.config, profiles: { anniversary: { paired: true } } };
        __sim.runs['profile-manifest'] = { profiles: [{ id: 'anniversary', displayName: 'Anniversary (TBC)' }, { id: 'classic_era', displayName: 'Classic Era' }] };
      });
      await page.clock.runFor(5000);
      const tabs = () => page.locator('.hd-tab').evaluateAll((nodes) => nodes.map((n) => ({
        text: n.textContent, cls: n.className, selected: n.getAttribute('aria-selected'), title: n.title, profile: n.dataset.profile })));
      assert.deepEqual(await tabs(), [
        { text: 'Anniversary (TBC)', cls: 'hd-tab on', selected: 'true', title: 'Anniversary (TBC)', profile: 'anniversary' },
        { text: '+ Classic Era', cls: 'hd-tab hd-tab-add', selected: 'false', title: 'Set up Classic Era', profile: 'classic_era' },
      ]);
      const manifestRuns = async () => (await app.callsTo('run_daemon')).filter((c) => c.args.args[0] === 'profile-manifest').length;
      const runs = await manifestRuns();
      await page.clock.runFor(10000);
      assert.equal(await manifestRuns(), runs, 'the manifest is read until known, then never again');

      await markView(page);
      const before = await hash(page);
      await page.locator('.hd-tab[data-profile="classic_era"]').click();
      assert.equal(await page.locator('.hd-tab.on').getAttribute('data-profile'), 'classic_era');
      assert.equal(await viewIsMarked(page), false, 'the active view was mounted again');
      assert.equal(await hash(page), before, 'a tab switch never changes the hash');
      await markView(page);
      await page.locator('.hd-tab[data-profile="classic_era"]').click();
      assert.equal(await viewIsMarked(page), true, 'clicking the selected tab does nothing');

      await page.evaluate(() => { __sim.config = { ...__sim.config, profiles: undefined }; });
      await page.clock.runFor(5000);
      assert.equal(await page.locator('.hd-tabs').isHidden(), true);
      assert.equal(await viewIsMarked(page), false, 'the snap back to anniversary re-mounted the view');
      await page.evaluate(() => { __sim.config = { ...__sim.config, profiles: { anniversary: { paired: true } } }; });
      await page.clock.runFor(5000);
      assert.equal(await page.locator('.hd-tab.on').getAttribute('data-profile'), 'anniversary');
    } finally {
      await app.close();
    }
  });
});

describe('routing and keyboard', () => {
  test('each view opens at its top, whatever the last one was scrolled to', async () => {
    const app = await openDashboard({ hashPart: '#/settings', status: healthyStatus(T0) });
    const { page } = app;
    try {
      await page.setViewportSize({ width: 800, height: 260 });
      await page.waitForSelector('.view-settings .sec.danger');
      const scrolled = await page.evaluate(() => {
        const body = document.querySelector('.pane-body');
        body.scrollTop = body.scrollHeight;
        return body.scrollTop;
      });
      assert.ok(scrolled > 0, 'the Settings view is taller than the pane');
      for (const [route, label] of [['about', 'About'], ['settings', 'Settings']]) {
        await page.locator(`.rail-item[data-id="${route}"]`).click();
        await waitForTitle(page, label);
        await page.clock.runFor(10);
        assert.equal(await page.evaluate(() => document.querySelector('.pane-body').scrollTop), 0, route);
        await page.evaluate(() => { const body = document.querySelector('.pane-body'); body.scrollTop = body.scrollHeight; });
      }
    } finally {
      await app.close();
    }
  });

  test('the rail\'s Status item says in words what its dot shows', async () => {
    const rows = [
      ['a fresh status', healthyStatus(T0), 'Status: connected'],
      ['a status gone stale', healthyStatus(T0, { ageSec: 700 }), 'Status: needs attention'],
      ['no status at all', null, 'Status: offline'],
    ];
    for (const [what, status, name] of rows) {
      const app = await openDashboard({ status });
      try {
        await app.page.clock.runFor(100);
        assert.equal(await app.page.locator('.rail-item[data-id="status"]').getAttribute('aria-label'), name, what);
      } finally {
        await app.close();
      }
    }
  });

  test('hash rules: capitals and a query, rail clicks, unknown routes, back', async () => {
    const app = await openDashboard({ hashPart: '#/Updates?x=1', status: healthyStatus(T0) });
    const { page } = app;
    try {
      assert.equal(await title(page), 'Updates');
      assert.equal(await page.locator('.rail-item.on').getAttribute('data-id'), 'updates');
      assert.equal(await page.locator('.pane-body > .view').getAttribute('class'), 'view view-updates');

      await page.locator('.rail-item[data-id="modules"]').click();
      await waitForTitle(page, 'Modules');  // the route changes on the hash's own event, a task later
      assert.equal(await hash(page), '#/modules');
      assert.equal(await page.locator('.rail-item[aria-current="page"]').getAttribute('data-id'), 'modules');
      await markView(page);
      await page.locator('.rail-item[data-id="modules"]').click();
      assert.equal(await viewIsMarked(page), true, 'navigating to the route showing does nothing');

      await page.evaluate(() => { location.hash = '#/nowhere'; });
      await waitForTitle(page, 'Status');
      assert.equal(await page.locator('.rail-item.on').getAttribute('data-id'), 'status');
      await page.goBack();
      await waitForTitle(page, 'Modules');
    } finally {
      await app.close();
    }
  });

  test('Ctrl+1..5 and Command+digit pick the view; other digits do nothing', async () => {
    const app = await openDashboard({ status: healthyStatus(T0) });
    const { page } = app;
    try {
      await page.evaluate(() => {
        window.__prevented = [];
        window.addEventListener('keydown', (e) => window.__prevented.push([e.key, e.defaultPrevented]));
      });
      const cases = [['Control+5', 'About'], ['Control+6', 'About'], ['Control+0', 'About'], ['5', 'About'],
        ['Control+1', 'Status'], ['Control+4', 'Settings'], ['Meta+3', 'Updates'], ['Control+2', 'Modules']];
      for (const [keys, expected] of cases) {
        await page.keyboard.press(keys);
        await waitForTitle(page, expected);
        assert.equal(await title(page), expected, keys);
      }
      const prevented = Object.fromEntries(await page.evaluate(() => window.__prevented));
      assert.equal(prevented['5'], false, 'a plain digit keeps its default');
      assert.equal(prevented['6'], false);
      assert.equal(prevented['4'], true);
    } finally {
      await app.close();
    }
  });
});

describe('the views in the shell', () => {
  test('Settings saves diagnostics through the shell toast; Modules and About mount on their routes', async () => {
    const app = await openDashboard({
      hashPart: '#/settings',
      status: healthyStatus(T0),
      config: { ...PAIRED_CONFIG, apiKey: 'key-abcdef' },
      logs: Object.fromEntries(['supervise.log', 'start_capture.log', 'daemon.log'].map((name) => [name, `${name} says key-abcdef\n`])),
    });
    const { page } = app;
    const FILE = diagnosticsFileName(new Date(T0));  // the page's local date
    try {
      await page.waitForSelector('.view-settings .sec.danger');
      await page.evaluate(() => [...document.querySelectorAll('.view-settings button')].find((b) => b.textContent === 'To Desktop').click());
      await page.waitForFunction(() => !document.querySelector('.toast').hidden);
      assert.equal(await page.textContent('.toast'), `Saved ${FILE} to your Desktop`);
      const [save] = await app.callsTo('save_diagnostics_to_desktop');
      assert.ok(save.args.contents.includes('=== daemon.log ===\ndaemon.log says <redacted>\n'));
      assert.ok(save.args.contents.includes(`Generated: ${new Date(T0).toISOString().slice(0, 16)}`));
      assert.deepEqual((await app.callsTo('open_folder')).map((c) => c.args.path), [`/home/m/Desktop/${FILE}`]);

      await page.keyboard.press('Control+2');
      await page.waitForSelector('.view-modules .mod-list');
      assert.equal(await title(page), 'Modules');
      await page.keyboard.press('Control+5');
      await page.waitForFunction(() => document.querySelector('.about-version')?.textContent === 'version 1.4.2');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});

describe('the shell mounted on its own', () => {
  /** A blank page with the fake shell and a dashboard mounted into a div. */
  async function mountAlone(sim = {}, alarm = {}) {
    const app = await harness.openPage({
      shell: scriptedDaemonShell(installedDaemon(sim)),
      path: BLANK_PATH,
      clock: { time: T0 },
    });
    await app.page.evaluate(async (alarmOptions) => {
      const { mountDashboard } = await import('/lib/dashboard/dashboard.js');
      const { createSession } = await import('/lib/model/session.js');
      const root = document.body.appendChild(document.createElement('div'));
      window.__reentries = [];
      window.__session = createSession();
      window.__mount = () => mountDashboard(root, {
        onReEnterWizard: (...args) => window.__reentries.push(args), session: window.__session, alarm: alarmOptions,
      });
      window.__dash = window.__mount();
    }, alarm);
    await app.page.clock.runFor(10);
    return app;
  }

  test('a dashboard mounted again (as after a link) opens on the game tab the member chose', async () => {
    const app = await mountAlone({ status: healthyStatus(T0) });
    const { page } = app;
    try {
      await page.evaluate(() => {
        __sim.config = { ...__sim.config, profiles: { anniversary: { paired: true }, classic_era: { paired: false, accounts: [] } } };
        __sim.manifest = { profiles: [{ id: 'anniversary', displayName: 'Anniversary (TBC)' }, { id: 'classic_era', displayName: 'Classic Era' }] };
      });
      await page.clock.runFor(5000);
      await page.locator('.hd-tab[data-profile="classic_era"]').click();
      await page.evaluate(() => { __dash.unmount(); window.__dash = __mount(); });
      await page.clock.runFor(5000);
      assert.equal(await page.locator('.hd-tab.on').getAttribute('data-profile'), 'classic_era');
      assert.equal(await page.evaluate(() => __dash.ctx.getProfile()), 'classic_era', 'the views draw the chosen game');

      await page.locator('.hd-tab[data-profile="anniversary"]').click();
      await page.evaluate(() => { __dash.unmount(); window.__dash = __mount(); });
      await page.clock.runFor(5000);
      assert.equal(await page.locator('.hd-tab.on').getAttribute('data-profile'), 'anniversary');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  test('the toast: a newer one replaces the older and stays 4.2 s from its own call', async () => {
    const app = await mountAlone();
    const { page } = app;
    try {
      const toast = page.locator('.toast');
      await page.evaluate(() => __dash.ctx.toast('Add-ons reinstalled'));
      assert.equal(await toast.getAttribute('class'), 'toast tone-ok');
      assert.equal(await toast.locator('svg').getAttribute('class'), 'ic ic-circleCheck');
      await page.clock.runFor(3000);
      await page.evaluate(() => __dash.ctx.toast('<b id="inj">Could not save</b>', 'err'));
      assert.equal(await toast.getAttribute('class'), 'toast tone-err');
      assert.equal(await toast.locator('svg').getAttribute('class'), 'ic ic-alert');
      assert.equal(await toast.textContent(), '<b id="inj">Could not save</b>', 'the message is text');
      assert.equal(await page.locator('#inj').count(), 0);
      await page.clock.runFor(3000);
      assert.equal(await toast.isVisible(), true, 'still up 6 s after the first toast');
      await page.clock.runFor(1250);
      assert.equal(await toast.isHidden(), true);
    } finally {
      await app.close();
    }
  });

  test('text from the daemon and the config is never markup', async () => {
    const evil = '<img src="x" onerror="window.__pwned = 1">Era';
    const app = await mountAlone({
      status: { daemonVersion: '1.4.2', profiles: { '<i>odd</i>': {} } },
      config: { paired: true, profiles: { anniversary: { paired: true } } },
      manifest: { profiles: [{ id: 'classic_era', displayName: evil }] },
    });
    const { page } = app;
    try {
      const texts = await page.locator('.hd-tab').allTextContents();
      assert.deepEqual(texts, ['Anniversary (TBC)', `+ ${evil}`, '+ <i>odd</i>']);
      assert.equal(await page.locator('.hd-tabs img, .hd-tabs i').count(), 0);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
    } finally {
      await app.close();
    }
  });

  test('actions: re-pair, profile repair, AddOns folder, reinstall, uninstall', async () => {
    const app = await mountAlone({ config: PAIRED_CONFIG, status: healthyStatus(T0) });
    const { page } = app;
    try {
      const reentries = await page.evaluate(() => {
        __dash.ctx.actions.rePair('classic_era');
        __dash.ctx.actions.rePair('anniversary');
        __dash.ctx.actions.rePair();
        return window.__reentries;
      });
      assert.deepEqual(reentries, [['pair', { minimal: true, profile: 'classic_era' }],
        ['pair', { minimal: true }], ['pair', { minimal: true }]]);

      // The request is recorded, Status is mounted again and takes it: with
      // browse it asks the folder picker, without it it plans at once.
      const repairRuns = async () => ({
        picks: (await app.callsTo('pick_folder')).length,
        plans: (await app.callsTo('run_daemon')).filter((c) => c.args.args[0] === 'profile-repair-plan').length,
      });
      await markView(page);
      const taken = await page.evaluate(() => {
        __dash.ctx.actions.openProfileRepair({ browse: true });
        return __dash.ctx.takeRepairRequest();
      });
      assert.equal(await viewIsMarked(page), false, 'Status is mounted again to take the request');
      assert.equal(taken, null, 'the mounted Status view took it');
      await page.clock.runFor(10);
      assert.deepEqual(await repairRuns(), { picks: 1, plans: 0 });
      await page.evaluate(() => { location.hash = '#/about'; });
      await page.waitForFunction(() => location.hash === '#/about');
      const request = await page.evaluate(() => {
        __dash.ctx.actions.openProfileRepair();
        const pending = __dash.ctx.takeRepairRequest();
        __dash.ctx.actions.openProfileRepair();  // put back for the view
        return pending;
      });
      assert.deepEqual(request, { browse: false, requestedAt: T0 + 20 });
      await page.waitForFunction(() => location.hash === '#/status');
      await page.clock.runFor(10);
      assert.equal((await repairRuns()).plans, 1);

      assert.equal(await page.evaluate(() => __dash.ctx.resolveAddonsDir()), 'C:\\WoW\\_anniversary_\\Interface\\AddOns');
      assert.equal(await page.evaluate(() => __dash.ctx.resolveAddonsDir('classic_era')), null);
      const reinstall = await page.evaluate(() => __dash.ctx.actions.reinstallAddons());
      assert.deepEqual(reinstall, { ok: true });
      // An install that printed nothing confirmed nothing: the reinstall fails.
      await page.evaluate(() => { globalThis.__sim.runs['install-addons'] = '[info] copying add-ons\n'; });
      assert.equal(await page.evaluate(() => __dash.ctx.actions.reinstallAddons().then(() => 'resolved', (error) => error)),
        'the daemon printed no result');
      const installArgs = (await app.callsTo('run_daemon')).map((c) => c.args.args).find((a) => a[0] === 'install-addons');
      assert.deepEqual(installArgs, ['install-addons', '--addons-dir', 'C:\\WoW\\_anniversary_\\Interface\\AddOns']);
      await page.evaluate(() => { __session.rememberFoundWow({ addonsDir: '/picked/Interface/AddOns' }); });
      assert.equal(await page.evaluate(() => __dash.ctx.resolveAddonsDir('anniversary')), '/picked/Interface/AddOns');
      await page.evaluate(() => { __session.rememberFoundWow({ addonsDir: null }); __sim.config = null; });
      assert.equal(await page.evaluate(() => __dash.ctx.actions.reinstallAddons().then(() => 'ok', (e) => e)),
        'WoW folder not set yet');

      assert.equal(await page.evaluate(() => __dash.ctx.installUpdate().then(() => 'ok', (e) => e)), 'no update available');
    } finally {
      await app.close();
    }
  });

  test('uninstall: the verified native uninstall, or the page-side clean-up when this copy is not registered', async () => {
    const cases = [
      // [native answer (null: it starts the uninstaller), purge output, outcome, commands after the native call]
      [null, null, { programRemoved: true }, []],
      ['cannot open Zevovevor uninstall registry key: No such file or directory (os error 2)',
        '{"ok":true,"removed":["appdata"]}', { programRemoved: false }, ['stop_capture', 'purge']],
      ['registered uninstaller is outside the current install directory',
        '[info] purging\n{"ok":false,"error":"data folder is busy"}', 'data folder is busy', ['stop_capture', 'purge']],
      ['Zevovevor purge failed with status exit code: 3', null, 'Zevovevor purge failed with status exit code: 3', []],
    ];
    for (const [nativeError, purgeOutput, outcome, after] of cases) {
      const app = await mountAlone({
        config: PAIRED_CONFIG,
        status: healthyStatus(T0),
      });
      const { page } = app;
      try {
        const result = await page.evaluate(async ([error, purge]) => {
          if (purge !== null) __sim.runs.purge = purge;
          const running = __dash.ctx.actions.uninstall().then((value) => value, (reason) => reason);
          // The page's clock is paused: wait on microtasks only.
          for (let i = 0; i < 1000 && !__sim.isHeld('uninstall_zevovevor'); i += 1) await new Promise((r) => queueMicrotask(r));
          __sim.release('uninstall_zevovevor', error === null ? null : { $fail: error });
          return running;
        }, [nativeError, purgeOutput]);
        assert.deepEqual(result, outcome);
        const commands = (await page.evaluate(() => __quorvaneFakeShell.calls.map((c) => c.args?.args?.[0] ?? c.command)))
          .filter((c) => ['uninstall_zevovevor', 'stop_capture', 'purge'].includes(c));
        assert.deepEqual(commands, ['uninstall_zevovevor', ...after]);
      } finally {
        await app.close();
      }
    }
  });

  test('an unmount puts a lit tray back, so the next mount starts from a normal tray', async () => {
    const app = await mountAlone({ config: PAIRED_CONFIG, status: null }, { graceMs: 0 });
    const { page } = app;
    const trayCalls = async () => (await app.callsTo('set_tray_attention')).map((c) => c.args.on);
    try {
      await page.clock.runFor(5000);
      assert.deepEqual(await trayCalls(), [true]);
      await page.evaluate(() => {
        __dash.unmount();
        const now = Math.floor(Date.now() / 1000);
        __sim.status = { daemonVersion: '1.4.2', connected: true, lastSyncAt: now - 5, updatedAt: now, lastError: null };
        __dash = __mount();
      });
      await page.clock.runFor(10000);
      assert.deepEqual(await trayCalls(), [true, false], 'cleared once at unmount; a healthy mount adds nothing');
      await page.evaluate(() => __dash.unmount());
      assert.deepEqual(await trayCalls(), [true, false], 'a mount that never lit the tray leaves it alone');
    } finally {
      await app.close();
    }
  });

  test('the update state without an updater, and unmount', async () => {
    const app = await mountAlone({ config: PAIRED_CONFIG, status: healthyStatus(T0) });
    const { page } = app;
    try {
      await page.waitForFunction(() => __dash.ctx.getUpdate().kind !== 'unknown');
      const state = await page.evaluate(() => __dash.ctx.getUpdate());
      assert.equal(state.kind, 'unsupported');
      assert.equal(state.installed, '1.4.2');
      assert.equal(state.isDev, true);
      assert.equal(await page.locator('.rail-pip').getAttribute('class'), 'rail-pip');

      // Subscribers are a set; a throwing one stops neither the poll nor the
      // others, and each of its faults is reported.
      const BROKEN_VIEW_REPORT = 'console: [status poll subscriber] Error: a broken view';
      app.allowErrors(BROKEN_VIEW_REPORT);
      await page.evaluate(() => {
        window.__got = [];
        const cb = (status) => window.__got.push(status?.daemonVersion);
        __dash.ctx.onStatus(() => { throw new Error('a broken view'); });
        __dash.ctx.onStatus(cb);
        __dash.ctx.onStatus(cb);
        window.__cb = cb;
      });
      await page.clock.runFor(10000);
      assert.deepEqual(await page.evaluate(() => window.__got), ['1.4.2', '1.4.2']);
      const reported = app.errors.map((text) => text.split('\n')[0]);
      assert.ok(reported.length > 0, 'the fault is reported');
      assert.deepEqual(new Set(reported), new Set([BROKEN_VIEW_REPORT]));
      await page.evaluate(() => __dash.ctx.offStatus(window.__cb));
      await page.clock.runFor(5000);
      assert.equal((await page.evaluate(() => window.__got)).length, 2, 'left the poll');

      await page.evaluate(() => __dash.unmount());
      const reads = await count(app, 'read_status');
      await page.clock.runFor(20000);
      assert.equal(await count(app, 'read_status'), reads, 'no poll after unmount');
      await page.keyboard.press('Control+5');
      assert.equal(await hash(page), '', 'no shortcut after unmount');
      assert.deepEqual(app.errors.filter((text) => !text.startsWith(BROKEN_VIEW_REPORT)), []);
    } finally {
      await app.close();
    }
  });
});

describe('the element builder', () => {
  test('attributes, listeners, text and children', async () => {
    const app = await harness.openPage({ path: BLANK_PATH });
    try {
      const out = await app.page.evaluate(async () => {
        const { el, clear } = await import('/lib/base/dom.js');
        let clicks = 0;
        const node = el('div', {
          class: 'a b', id: 'x', hidden: true, disabled: false, title: null, 'data-n': 3,
          dataset: { profile: 'classic_era' }, onclick: () => { clicks += 1; }, text: 'ignored by children?',
        });
        const withKids = el('p', {}, 'one', 2, null, false, [el('b', { text: '<i>3</i>' }), ['nested']], undefined);
        const marked = el('span', { html: '<em>ok</em>' });
        node.click();
        const html = [node.outerHTML, withKids.outerHTML, marked.innerHTML];
        clear(withKids);
        return { html, clicks, left: withKids.childNodes.length, same: clear(marked) === marked };
      });
      assert.deepEqual(out.html, [
        '<div class="a b" id="x" hidden="" data-n="3" data-profile="classic_era">ignored by children?</div>',
        '<p>one2<b>&lt;i&gt;3&lt;/i&gt;</b>nested</p>',
        '<em>ok</em>',
      ]);
      assert.equal(out.clicks, 1);
      assert.equal(out.left, 0);
      assert.equal(out.same, true);
    } finally {
      await app.close();
    }
  });
});
