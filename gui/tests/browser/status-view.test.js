// The Status view in Chromium with the fake shell and a view context: the
// readout per profile, the connect offer, the figures, re-rendering from the
// poll without rebuilding, the Classic Era setup and the game-folder repair
// through every state, and bad input.
import assert from 'node:assert/strict';
import { monoTexts } from './support/typefaces.js';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { NOW_SEC, click, log, openStatusView, statusView, toasts } from './support/status-mount.js';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

const sv = (account, flavour = '_anniversary_', file = 'Quorvane.lua') =>
  `C:\\WoW\\${flavour}\\WTF\\Account\\${account}\\SavedVariables\\${file}`;
const era = (account) => sv(account, '_classic_era_', 'QuorvaneEra.lua');

const TWO_ACCOUNTS = {
  paired: true,
  savedVariablesPath: sv('MAIN'),
  profiles: { anniversary: { paired: true, savedVariablesPath: sv('MAIN'),
    accounts: [{ savedVariablesPath: sv('MAIN') }, { savedVariablesPath: sv('ALT') }] } },
};
const healthy = (fields = {}) => ({
  daemonVersion: '1.4.2', updatedAt: NOW_SEC, connected: true, lastSyncAt: NOW_SEC - 30, lastError: null,
  eventsSyncedTotal: 5, watermark: 1042,
  profiles: { anniversary: { connected: true, accounts: {
    MAIN: { connected: true, lastSyncAt: NOW_SEC - 30, eventsSyncedTotal: 5 },
    ALT: { connected: true, lastSyncAt: NOW_SEC - 90, eventsSyncedTotal: 2 },
  } } },
  ...fields,
});
const calls = async (app, command) => (await app.callsTo(command)).map((c) => c.args);
const daemonRuns = async (app) => (await calls(app, 'run_daemon')).map((a) => a.args.join(' '));

describe('the readout', () => {
  test('a healthy install with two accounts, then a poll that changes nothing rebuilds nothing', async () => {
    const app = await openStatusView(harness, { sim: { status: healthy(), config: TWO_ACCOUNTS },
      update: { kind: 'up-to-date', installed: '0.2.69', isDev: false } });
    const { page } = app;
    try {
      await page.clock.runFor(200);  // the count-up
      assert.deepEqual(await statusView(page), {
        dot: 'lead-dot tone-ok',
        headline: "You're all synced up",
        subline: 'Runs quietly in the background · last synced 30 seconds ago',
        figures: { 'Last sync': '30 seconds ago', 'Events synced': '5', Connection: 'Linked to guild', 'Sync cursor': '1042' },
        repair: null,
        error: null,
        connect: null,
        era: null,
        folder: ['Anniversary (TBC)', 'Account MAIN', sv('MAIN')],
        accounts: { heading: 'Accounts (2)', rows: [
          ['acct-dot tone-ok', 'Account MAIN', 'primary', 'All good · 30 seconds ago'],
          ['acct-dot tone-ok', 'Account ALT', '', 'All good · 1 minute ago'],
        ] },
        chips: ['Manage modules', "You're up to date"],
        footer: 'Zevovevor 1.4.2 · up to date',
      });
      assert.equal(await page.locator('.conn-dot').getAttribute('class'), 'conn-dot tone-ok');
      assert.deepEqual(await monoTexts(page, '.status-foot'), ['1.4.2'], 'the version in the monospace face');

      // Mark every row, card and button, put the focus on a button, poll.
      await page.evaluate(() => {
        for (const n of document.querySelectorAll('.acct-row, .folder-card button, .status-chips button')) n.__mark = true;
        document.querySelector('.folder-card button[data-action="open-folder"]').focus();
      });
      await page.evaluate(() => __poll());
      await page.clock.runFor(100);
      const kept = await page.evaluate(() => ({
        unmarked: [...document.querySelectorAll('.acct-row, .folder-card button, .status-chips button')].filter((n) => !n.__mark).length,
        focus: document.activeElement?.dataset.action,
      }));
      assert.deepEqual(kept, { unmarked: 0, focus: 'open-folder' });

      // An account's state changes: its row is updated in place.
      await page.evaluate(() => { __sim.status.profiles.anniversary.accounts.ALT = { connected: false, lastError: 'upload refused', lastSyncAt: null }; __poll(); });
      await page.clock.runFor(100);
      const view = await statusView(page);
      assert.deepEqual(view.accounts.rows[1], ['acct-dot tone-err', 'Account ALT', '', 'Error']);
      assert.equal(view.headline, 'Something needs a look', 'the worse account takes the headline');
      assert.equal(view.subline, 'Account ALT — The companion hit an error.');
      assert.equal(view.error, 'upload refused', 'the account\'s own text once, in the error line');
      assert.equal(await page.evaluate(() => [...document.querySelectorAll('.acct-row')].every((n) => n.__mark)), true);

      // A third account: the rows are rebuilt.
      await page.evaluate(() => {
        __sim.config.profiles.anniversary.accounts.push({ savedVariablesPath: 'C:\\\\WoW\\\\_anniversary_\\\\WTF\\\\Account\\\\NEW\\\\SavedVariables\\\\Quorvane.lua' });
        __poll();
      });
      await page.clock.runFor(100);
      assert.equal((await statusView(page)).accounts.heading, 'Accounts (3)');

      // The view draws the poll's read and the update state without reading
      // a file itself.
      const reads = async () => [(await app.callsTo('read_status')).length, (await app.callsTo('read_config')).length];
      const [status0, config0] = await reads();
      await page.evaluate(() => __publishUpdate({ kind: 'available', latest: '0.3.0', installed: '0.2.69', isDev: false }));
      await page.evaluate(() => __poll());
      await page.clock.runFor(100);
      assert.deepEqual(await reads(), [status0 + 1, config0 + 1], 'only the poll\'s own pair');
      const { chips, footer } = await statusView(page);
      assert.deepEqual([chips, footer], [['Manage modules', 'Update available — v0.3.0'], 'Zevovevor 1.4.2 · update available']);

      // Hidden, a poll and an update change draw nothing; the window showing
      // again draws the latest of them.
      await page.evaluate(() => {
        __setHidden(true);
        document.querySelector('.view-status').__mark = true;
        __sim.status.profiles.anniversary.accounts.ALT = { connected: true, lastError: null, lastSyncAt: __sim.status.profiles.anniversary.accounts.MAIN.lastSyncAt };
        __poll();
        __publishUpdate({ kind: 'uptodate', latest: '0.2.69', installed: '0.2.69', isDev: false });
      });
      await page.clock.runFor(100);
      const hidden = await statusView(page);
      assert.equal(hidden.headline, 'Something needs a look', 'nothing drawn while hidden');
      assert.equal(hidden.footer, 'Zevovevor 1.4.2 · update available');
      await page.evaluate(() => __setHidden(false));
      await page.clock.runFor(100);
      const shown = await statusView(page);
      assert.equal(shown.headline, "You're all synced up");
      assert.deepEqual(shown.accounts.rows[1].slice(0, 2), ['acct-dot tone-ok', 'Account ALT']);
      assert.match(shown.accounts.rows[1][3], /^All good · /);
      assert.notEqual(shown.footer, 'Zevovevor 1.4.2 · update available');
      assert.equal(await page.evaluate(() => document.querySelector('.view-status').__mark), true, 'the same view, drawn again');
      assert.equal(app.errors.length, 0, app.errors.join('\n'));
    } finally {
      await app.close();
    }
  });

  test('events count up in 24 ms steps; a lower number shows at once', async () => {
    const app = await openStatusView(harness, { sim: { status: healthy({ eventsSyncedTotal: 0 }), config: TWO_ACCOUNTS } });
    const { page } = app;
    const events = () => page.locator('.fig:nth-child(2) .fig-value').textContent();
    try {
      assert.equal(await events(), '0');
      await page.evaluate(() => { __sim.status.eventsSyncedTotal = 5; __poll(); });
      await page.clock.runFor(5);
      const seen = [];
      for (let i = 0; i < 5; i += 1) {
        await page.clock.runFor(24);
        seen.push(await events());
      }
      assert.deepEqual(seen, ['1', '2', '3', '4', '5']);
      await page.evaluate(() => { __sim.status.eventsSyncedTotal = 12345; __poll(); });
      await page.clock.runFor(30 * 24 + 10);
      assert.equal(await events(), '12,345');
      await page.evaluate(() => { __sim.status.eventsSyncedTotal = 3; __poll(); });
      await page.clock.runFor(5);
      assert.equal(await events(), '3');
    } finally {
      await app.close();
    }
  });

  test('a daemon error is said once: the member\'s sentence in the lead, the daemon\'s own text as the details', async () => {
    const status = healthy({ connected: false, lastError: 'guild server unreachable' });
    const app = await openStatusView(harness, { sim: { status, config: { paired: true, savedVariablesPath: sv('MAIN') } } });
    const { page } = app;
    try {
      const view = await statusView(page);
      assert.deepEqual([view.headline, view.subline, view.error], ['Something needs a look',
        'Can’t reach the guild server right now. The companion keeps trying; check your internet connection.',
        'guild server unreachable']);
      assert.equal(await page.textContent('.error-panel .error-line'), 'Details: guild server unreachable');
      const shownText = await page.evaluate(() => document.querySelector('.view-status').innerText);
      assert.equal(shownText.split('guild server unreachable').length - 1, 1, 'the daemon\'s text shows once');
    } finally {
      await app.close();
    }
  });

  test('no status at all: starting up, connection still being checked, and the paired connect offer with Reconnect', async () => {
    const app = await openStatusView(harness, { sim: { status: null, config: { paired: true, savedVariablesPath: sv('MAIN') } } });
    const { page } = app;
    try {
      const view = await statusView(page);
      assert.deepEqual([view.dot, view.headline, view.subline], ['lead-dot tone-idle', 'Starting up…', 'Checking the companion’s status.']);
      assert.deepEqual(view.figures, { 'Last sync': 'never', 'Events synced': '0', Connection: 'Checking…', 'Sync cursor': '—' });
      assert.equal(await page.locator('.conn-dot').getAttribute('class'), 'conn-dot tone-idle', 'not a red "Offline" beside "Starting up…"');
      assert.deepEqual(view.connect, { text: 'The companion isn’t connected right now.', buttons: ['Reconnect', 'Re-pair Anniversary (TBC)'] });
      assert.equal(view.accounts, null, 'one account: no accounts card');

      await page.evaluate(() => { __sim.calls.start_capture = { $fail: 'failed to start capture: program not found' }; });
      await click(page, '.connect-panel [data-action="reconnect"]');
      const button = page.locator('.connect-panel [data-action="reconnect"]');
      assert.deepEqual([await button.textContent(), await button.isDisabled()], ['Reconnecting…', true]);
      await page.clock.runFor(10);
      assert.deepEqual(await toasts(page), [['Couldn’t restart capture: failed to start capture: program not found', 'err']]);
      await page.evaluate(() => __poll());  // a poll meanwhile leaves the busy button alone
      await page.clock.runFor(2400);
      assert.equal(await button.isDisabled(), true);
      await page.clock.runFor(200);
      assert.deepEqual([await button.textContent(), await button.isDisabled()], ['Reconnect', false]);

      await page.evaluate(() => { delete __sim.calls.start_capture; });
      await click(page, '.connect-panel [data-action="reconnect"]');
      await page.clock.runFor(10);
      assert.deepEqual((await toasts(page)).at(-1), ['Reconnecting the companion…', 'ok']);
      await click(page, '.connect-panel [data-action="repair-link"]');
      assert.deepEqual(await log(page), [['rePair', null]]);
    } finally {
      await app.close();
    }
  });

  test('bad files: torn status, config that is not an object, text that is markup', async () => {
    const app = await openStatusView(harness, { sim: { status: '{"connected": tr', config: '[1, 2, 3]' } });
    const { page } = app;
    try {
      let view = await statusView(page);
      assert.equal(view.headline, 'Starting up…');
      assert.deepEqual(view.connect, { text: 'This companion isn’t linked to the guild yet.', buttons: ['Link Anniversary (TBC)'] });
      await click(page, '.connect-panel [data-action="link"]');
      assert.deepEqual(await log(page), [['rePair', null]]);

      await page.evaluate(() => {
        __sim.status = { updatedAt: Math.floor(Date.now() / 1000), connected: false, lastError: '<img src=x onerror="window.__owned=1">boom' };
        __sim.config = '';
        __poll();
      });
      await page.clock.runFor(10);
      view = await statusView(page);
      assert.equal(view.error, '<img src=x onerror="window.__owned=1">boom');
      assert.equal(await page.evaluate(() => document.querySelector('.error-panel img')), null);
      await click(page, '.error-panel button');
      assert.deepEqual((await log(page)).at(-1), ['saveDiagnosticsDesktop']);
      assert.equal(app.errors.length, 0, app.errors.join('\n'));
    } finally {
      await app.close();
    }
  });

  test('wrong-typed status values show the placeholders, never their raw form', async () => {
    // Numbers beyond a double, a list and objects where the figures want numbers and texts.
    const status = `{"connected": true, "updatedAt": ${NOW_SEC}, "watermark": -1e400, "eventsSyncedTotal": 1e400,`
      + ' "lastSyncAt": {"at": 1}, "lastError": [1, 2], "daemonVersion": {"v": 1}}';
    const app = await openStatusView(harness, { sim: { status, config: TWO_ACCOUNTS } });
    const { page } = app;
    try {
      await page.clock.runFor(200);
      const view = await statusView(page);
      assert.deepEqual(view.figures, { 'Last sync': 'never', 'Events synced': '—', Connection: 'Linked to guild', 'Sync cursor': '—' });
      assert.equal(view.error, 'The companion hit an error.');
      assert.equal(view.subline, 'The companion hit an error.');
      assert.equal(view.footer, 'Zevovevor —');
      await page.evaluate(() => {
        __sim.status = { connected: true, updatedAt: Math.floor(Date.now() / 1000), eventsSyncedTotal: 7, watermark: 9 };
        __poll();
      });
      await page.clock.runFor(1000);
      assert.deepEqual((await statusView(page)).figures,
        { 'Last sync': 'never', 'Events synced': '7', Connection: 'Linked to guild', 'Sync cursor': '9' }, 'a good poll after it');
      assert.equal(app.errors.length, 0, app.errors.join('\n'));
    } finally {
      await app.close();
    }
  });

  test('Open folder asks for the path and toasts a failure', async () => {
    const app = await openStatusView(harness, { sim: { status: healthy(), config: TWO_ACCOUNTS, openFolderError: 'folder does not exist' } });
    const { page } = app;
    try {
      await click(page, '.folder-card [data-action="open-folder"]');
      await page.clock.runFor(10);
      assert.deepEqual(await calls(app, 'open_folder'), [{ path: sv('MAIN') }]);
      assert.deepEqual(await toasts(page), [['folder does not exist', 'err']]);
      await click(page, '.folder-card [data-action="change"]');
      await page.clock.runFor(10);
      assert.deepEqual((await log(page)).at(-1), ['openProfileRepair', true]);
      assert.equal((await calls(app, 'pick_folder')).length, 1, 'the re-mounted view plans with the picker');
    } finally {
      await app.close();
    }
  });
});

describe('Classic Era', () => {
  test('not set up: the setup panel drives Add Classic Era, a poll leaves the flow alone, then the link offer', async () => {
    const detect = { era: [
      { primary: era('MAIN'), files: { 'QuorvaneEra.lua': true } },
      { primary: era('ALT'), files: { 'QuorvaneEra.lua': false } },
    ] };
    const app = await openStatusView(harness, { profile: 'classic_era',
      sim: { status: healthy(), config: { paired: true, savedVariablesPath: sv('MAIN') }, detect, stubs: { [era('ALT')]: { ok: false, error: 'denied' } } } });
    const { page } = app;
    try {
      let view = await statusView(page);
      assert.deepEqual([view.dot, view.headline, view.subline], ['lead-dot tone-idle', 'Classic Era isn’t set up yet', 'Add your Classic Era install to start capturing.']);
      assert.equal(view.figures, null);
      assert.equal(view.connect, null);
      assert.deepEqual(view.era.buttons, ['Add Classic Era']);

      await click(page, '.era-panel button');
      await page.clock.runFor(10);
      view = await statusView(page);
      assert.deepEqual(view.era.text, ['Found Classic Era — watching all 2 accounts across 1 install.',
        'The addon hasn’t run on some of these yet (expected on a first install) — we’ll get them ready.']);
      assert.deepEqual(view.era.items, ['Classic Era — Account MAIN', 'Classic Era — Account ALT (new)']);
      assert.deepEqual(await monoTexts(page, '.era-list'), ['MAIN', 'ALT'], 'the account ids in the monospace face');
      await page.evaluate(() => __poll());
      await page.clock.runFor(10);
      assert.deepEqual((await statusView(page)).era.buttons, ["We'll watch all 2 accounts"], 'a poll keeps the candidate list');

      await click(page, '.era-panel button');
      await page.clock.runFor(10);
      assert.deepEqual(await toasts(page), [["Classic Era added — couldn't prepare account ALT; skipped. Re-run setup later to add it.", 'err']]);
      const config = await page.evaluate(() => __sim.config);
      assert.deepEqual(config.profiles.classic_era.accounts, [{ savedVariablesPath: era('MAIN') }]);
      assert.equal(config.paired, true, 'the top level is untouched');
      const installs = (await app.callsTo('run_daemon')).map((c) => c.args.args).filter((args) => args[0] === 'install-addons');
      assert.deepEqual(installs.map((args) => [args[args.indexOf('--addons-dir') + 1], args[args.indexOf('--profile') + 1]]),
        [['C:\\WoW\\_classic_era_\\Interface\\AddOns', 'classic_era']],
        'the game\'s add-ons are installed into its own AddOns folder when the set-up is saved');
      view = await statusView(page);
      assert.equal(view.era, null);
      assert.deepEqual(view.connect, { text: 'Classic Era isn’t linked to the guild yet.', buttons: ['Link Classic Era'] });
      await click(page, '.connect-panel [data-action="link"]');
      assert.deepEqual(await log(page), [['rePair', 'classic_era']]);
    } finally {
      await app.close();
    }
  });

  test('a config.json that cannot be read is never written over: the flow shows why', async () => {
    const torn = '{"paired": true, "savedVariablesPath": "C:\\\\WoW';
    const app = await openStatusView(harness, { profile: 'classic_era',
      sim: { status: healthy(), config: torn, detect: { era: [{ primary: era('MAIN'), files: { 'QuorvaneEra.lua': true } }] } } });
    const { page } = app;
    try {
      await click(page, '.era-panel button');
      await page.clock.runFor(10);
      await click(page, '.era-panel button');
      await page.clock.runFor(10);
      const view = await statusView(page);
      assert.deepEqual(view.era.text, ['config.json is not valid JSON, so it was left unchanged. Try again in a moment; if this keeps happening, repair or remove config.json in the data folder.']);
      assert.deepEqual(view.era.buttons, ['Try again']);
      assert.equal((await app.callsTo('write_config')).length, 0);
      assert.equal(await page.evaluate(() => __sim.config), torn);
    } finally {
      await app.close();
    }
  });

  test('a status slice for a profile the config does not know is the setup panel, not a readout', async () => {
    const status = healthy();
    status.profiles.classic_era = { connected: true, lastSyncAt: NOW_SEC, accounts: {} };
    const app = await openStatusView(harness, { profile: 'classic_era', sim: { status, config: { paired: true, savedVariablesPath: sv('MAIN') } } });
    try {
      assert.equal((await statusView(app.page)).headline, 'Classic Era isn’t set up yet');
      assert.equal(app.errors.length, 0);
    } finally {
      await app.close();
    }
  });
});

const PLAN = {
  ok: true,
  details: [{ profileId: 'anniversary', accountId: 'MAIN', primaryPath: sv('MAIN'), fresh: false, installRoot: 'C:\\WoW' }],
  summary: { profiles: { anniversary: { displayName: 'Anniversary (TBC)', accountCount: 2 },
    classic_era: { displayName: 'Classic Era', accountCount: 1 } } },
};

describe('the game-folder repair', () => {
  test('required by the daemon: idle, scanning, confirm, applying, verifying, done', async () => {
    const app = await openStatusView(harness, { sim: {
      status: healthy({ repairRequired: true }), config: TWO_ACCOUNTS, plan: { '': PLAN },
      apply: { ok: true, summary: { profiles: { anniversary: { accountCount: 2, paired: true }, classic_era: { accountCount: 1, paired: true } } } },
    } });
    const { page } = app;
    try {
      let view = await statusView(page);
      assert.deepEqual([view.dot, view.headline, view.subline],
        ['lead-dot tone-warn', 'Game folder repair required', 'We can repair every supported game and account together.']);
      assert.deepEqual(view.repair, { title: 'Repair game and account folders',
        copy: 'The Zevovevor will find every supported game and every WoW account, then keep each one separate.',
        rows: [], buttons: ['Repair all', 'Choose WoW folder'] });
      assert.deepEqual([view.figures, view.connect, view.accounts], [null, null, null]);
      assert.ok(view.folder, 'the game folder card stays');

      await click(page, '.repair-panel [data-action="plan"]');
      await page.clock.runFor(10);
      view = await statusView(page);
      assert.equal(view.repair.title, 'Ready to repair everything');
      assert.equal(view.repair.copy, 'Found 3 accounts across 2 games. Every account will be repaired automatically.');
      assert.deepEqual(view.repair.rows, ['Anniversary (TBC)2 accounts', 'Classic Era1 account']);
      assert.equal(await page.locator('.repair-details').getAttribute('open'), null, 'details start collapsed');
      assert.equal(await page.locator('.repair-detail-lines div').textContent(), `Anniversary (TBC), account MAIN: ${sv('MAIN')}`);
      await page.locator('.repair-details summary').click();
      await page.evaluate(() => __poll());
      await page.clock.runFor(10);
      assert.equal(await page.locator('.repair-details').getAttribute('open'), '', 'a poll keeps the disclosure open');

      await click(page, '.repair-panel [data-action="apply"]');
      await page.clock.runFor(10);
      view = await statusView(page);
      assert.deepEqual([view.dot, view.headline, view.repair.title], ['lead-dot tone-ok', 'Repair complete', 'Repair complete']);
      assert.deepEqual((await daemonRuns(app)), ['profile-repair-plan', 'profile-repair-apply']);
      const order = (await app.callsTo('run_daemon')).length && (await page.evaluate(() =>
        __quorvaneFakeShell.calls.map((c) => c.command).filter((c) => ['run_daemon', 'stop_capture', 'start_capture'].includes(c))));
      assert.deepEqual(order, ['run_daemon', 'run_daemon', 'stop_capture', 'start_capture']);
      assert.deepEqual(await toasts(page), [['Every game and account folder was repaired.', 'ok']]);
      const reads = (await calls(app, 'read_status')).length;
      await page.clock.runFor(1200);
      assert.equal((await calls(app, 'read_status')).length, reads + 1, 'a refresh 1200 ms later');
      assert.equal((await statusView(page)).headline, 'Repair complete', 'until it is mounted again');
    } finally {
      await app.close();
    }
  });

  test('a repair that leaves Classic Era unlinked hands it to the re-pair', async () => {
    const app = await openStatusView(harness, { sim: {
      status: healthy({ repairRequired: true }), config: TWO_ACCOUNTS, plan: { '': PLAN },
      apply: { ok: true, summary: { profiles: { anniversary: { accountCount: 2, paired: true }, classic_era: { accountCount: 1, paired: false } } } },
    } });
    const { page } = app;
    try {
      await click(page, '.repair-panel [data-action="plan"]');
      await page.clock.runFor(10);
      await click(page, '.repair-panel [data-action="apply"]');
      await page.clock.runFor(10);
      const view = await statusView(page);
      assert.equal(view.repair.title, 'One game still needs to be linked');
      assert.deepEqual(await toasts(page), [['Folders repaired. Finish linking the remaining game.', 'ok']]);
      assert.deepEqual(await log(page), [['rePair', 'classic_era']]);
    } finally {
      await app.close();
    }
  });

  test('nothing found: the picker; cancelled it is the error step, whose buttons plan again', async () => {
    const app = await openStatusView(harness, { sim: {
      status: healthy({ repairRequired: true }), config: TWO_ACCOUNTS,
      plan: { '': { ok: true, summary: { profiles: {} } }, 'E:\\Games\\WoW': PLAN }, picks: [null],
    } });
    const { page } = app;
    try {
      await click(page, '.repair-panel [data-action="plan"]');
      await page.clock.runFor(10);
      let view = await statusView(page);
      assert.deepEqual(view.repair, { title: 'Repair could not continue',
        copy: 'No WoW accounts were found. Choose the folder that contains your World of Warcraft installation.',
        rows: [], buttons: ['Choose WoW folder', 'Try again'] });
      await page.evaluate(() => { __sim.picks = ['E:\\Games\\WoW']; });
      await click(page, '.repair-panel [data-action="browse"]');
      await page.clock.runFor(10);
      view = await statusView(page);
      assert.equal(view.repair.title, 'Ready to repair everything');
      assert.deepEqual(await daemonRuns(app), ['profile-repair-plan', 'profile-repair-plan --root E:\\Games\\WoW']);
    } finally {
      await app.close();
    }
  });

  test('a repair request at mount plans on the next turn; an apply survives a tab switch', async () => {
    const app = await openStatusView(harness, {
      request: { browse: true, requestedAt: 0 },
      sim: { status: healthy(), config: TWO_ACCOUNTS, plan: { 'E:\\WoW': PLAN }, picks: ['E:\\WoW'], apply: 'hold' },
    });
    const { page } = app;
    try {
      assert.equal((await statusView(page)).repair.title, 'Ready to repair everything', 'repair mode without repairRequired');
      assert.equal((await calls(app, 'pick_folder')).length, 1);
      await click(page, '.repair-panel [data-action="apply"]');
      await page.clock.runFor(10);
      assert.equal((await statusView(page)).repair.title, 'Repairing all game folders');
      assert.equal((await statusView(page)).repair.copy, 'Your existing Zevovevor config is backed up before the repair is saved.');

      // The member switches tabs: a fresh mount in readout mode.
      await page.evaluate(() => { __profile = 'anniversary'; __remount(); });
      await page.clock.runFor(10);
      assert.equal((await statusView(page)).headline, "You're all synced up");
      assert.equal(await page.evaluate(() => __subscribers()), 3, 'the old mount left its subscriptions');

      await page.evaluate(() => __sim.release('profile-repair-apply', { ok: true, summary: { profiles: { classic_era: { accountCount: 1, paired: false } } } }));
      await page.clock.runFor(10);
      assert.deepEqual((await calls(app, 'stop_capture')).length, 1, 'the repair went on: capture restarted');
      assert.deepEqual((await calls(app, 'start_capture')).length, 1);
      assert.deepEqual(await log(page), [['rePair', 'classic_era']]);
      assert.deepEqual(await toasts(page), [['Folders repaired. Finish linking the remaining game.', 'ok']]);
    } finally {
      await app.close();
    }
  });

  test('a refused apply is the error step with the daemon\'s text; no daemon JSON at all says the repair was not saved', async () => {
    const app = await openStatusView(harness, { sim: { status: healthy({ repairRequired: true }), config: TWO_ACCOUNTS,
      plan: { '': PLAN }, apply: { ok: false, error: 'config.json is locked by another program' } } });
    const { page } = app;
    try {
      await click(page, '.repair-panel [data-action="plan"]');
      await page.clock.runFor(10);
      await click(page, '.repair-panel [data-action="apply"]');
      await page.clock.runFor(10);
      assert.equal((await statusView(page)).repair.copy, 'config.json is locked by another program');
      await page.evaluate(() => { __sim.runs['profile-repair-apply'] = '}{ not json'; });
      await click(page, '.repair-panel [data-action="plan"]');
      await page.clock.runFor(10);
      await click(page, '.repair-panel [data-action="apply"]');
      await page.clock.runFor(10);
      assert.equal((await statusView(page)).repair.copy, 'The repair was not saved.');
      assert.equal((await calls(app, 'stop_capture')).length, 0);
    } finally {
      await app.close();
    }
  });
});

describe('the game folder card in a narrow window', () => {
  test('a long path wraps between folder names, never inside one', async () => {
    const app = await openStatusView(harness, { sim: { status: healthy(), config: TWO_ACCOUNTS } });
    try {
      const { page } = app;
      await page.setViewportSize({ width: 420, height: 700 });
      await page.waitForSelector('.folder-path');
      const lines = await page.evaluate(() => {
        const node = document.querySelector('.folder-path');
        // Each folder name with its separator is one text node: it must sit on one line.
        const names = [...node.childNodes].filter((child) => child.nodeType === Node.TEXT_NODE && child.textContent !== '');
        const tops = names.map((text) => {
          const range = document.createRange();
          range.selectNodeContents(text);
          return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
        });
        return { text: node.textContent, tops, lineCount: Math.round(node.getBoundingClientRect().height / parseFloat(getComputedStyle(node).lineHeight)) };
      });
      assert.ok(lines.lineCount > 1, `the path wraps at this width: ${lines.text}`);
      assert.deepEqual(lines.tops, lines.tops.map(() => 1), `every folder name on one line: ${lines.text}`);
    } finally {
      await app.close();
    }
  });
});
