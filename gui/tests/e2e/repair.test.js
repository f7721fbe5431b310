// Linking again and repairing in the real host with the simulated daemon:
// the minimal re-pair of a linked install (no add-on install, no autostart),
// the first link of Classic Era with its stop-then-start, the wrong-game
// confirmation and its Cancel, and a full game-folder repair from the
// daemon's repairRequired to done.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { lockPid, pidAlive, waitFor } from './support/host-app.js';
import { startWindowManager } from './support/window-manager.js';
import {
  daemonRuns, headline, panelHeading, press, readJson, startInstall, supervisorEvents, until, visibleScreens,
} from './repair-run.js';

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

const subcommands = (sandbox) => daemonRuns(sandbox).map((argv) => argv.join(' '));

describe('the minimal re-pair', () => {
  test('a linked install links again through the single panel and returns; nothing reinstalled', async () => {
    const run = await startInstall({ knobs: { connected: false } });
    const { page } = run.app;
    try {
      await until(page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="repair-link"]') !== null,
        null, 'the Re-pair button');
      await press(page, '.connect-panel', 'Re-pair Anniversary (TBC)');
      await until(page, () => document.querySelector('.code-chip') !== null, null, 'the code panel');
      assert.deepEqual(await visibleScreens(page), ['wizard']);
      assert.equal(await page.evaluate(() => document.getElementById('steps').hidden), true, 'no step list');
      assert.equal(await panelHeading(page), 'Link Anniversary (TBC)');
      await until(page, () => document.querySelector('#step-panel h1')?.textContent === 'Linked! ✓', null, '"Linked! ✓"');
      await until(page, () => !document.getElementById('dashboard').hidden && document.querySelector('.view-status') !== null,
        null, 'the dashboard again');
      const runs = subcommands(run.sandbox);
      assert.ok(runs.includes('pair'), runs.join('\n'));
      assert.ok(runs.includes('detect-wow'), 'the wrong-game test ran');
      for (const never of ['install-addons', 'register-autostart']) {
        assert.ok(!runs.some((r) => r.startsWith(never)), `${never} never runs in a re-pair`);
      }
      assert.equal(fs.readFileSync(run.paths.opened, 'utf8').trim(), 'https://raid.quorvane.example/connect');
    } finally {
      await run.app.stop();
    }
  });

  test('no Anniversary install on this PC: the confirmation; Cancel links nothing', async () => {
    const run = await startInstall({ knobs: { connected: false } });
    const { page } = run.app;
    try {
      // The WoW tree goes away: detect-wow finds nothing.
      fs.rmSync(path.join(run.paths.wowRoot, '_anniversary_'), { recursive: true, force: true });
      await until(page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="repair-link"]') !== null,
        null, 'the Re-pair button');
      await press(page, '.connect-panel', 'Re-pair Anniversary (TBC)');
      await until(page, () => document.querySelector('#step-panel p.error') !== null, null, 'the confirmation');
      assert.equal(await page.textContent('#step-panel p.error'),
        'No Anniversary (TBC) installation was found on this PC — link it anyway?');
      await press(page, '#step-actions', 'Cancel');
      await until(page, () => !document.getElementById('dashboard').hidden, null, 'the dashboard');
      // An absence: a link started by the Cancel would have logged its
      // command line within this span.
      await new Promise((r) => setTimeout(r, 1500));
      assert.ok(!subcommands(run.sandbox).includes('pair'), 'nothing was linked');
      assert.equal(fs.existsSync(run.paths.opened), false);
    } finally {
      await run.app.stop();
    }
  });
});

describe('the first Classic Era link', () => {
  test('set up from its tab (its add-ons installed), linked, capture stopped and started, and the tab kept', async () => {
    const run = await startInstall({ era: ['ERAACCOUNT'] });
    const { page, sandbox } = run.app;
    try {
      const firstPid = await waitFor(() => lockPid(sandbox), { what: 'the first capture' });
      await until(page, () => document.querySelector('.hd-tab[data-profile="classic_era"]') !== null, null, 'the Classic Era tab');
      await page.evaluate(() => document.querySelector('.hd-tab[data-profile="classic_era"]').click());
      await until(page, () => document.querySelector('.era-panel button')?.textContent === 'Add Classic Era', null, '"Add Classic Era"');
      await press(page, '.era-panel', 'Add Classic Era');
      await until(page, () => document.querySelector('.era-panel button')?.textContent === "We'll watch all 1 account", null, 'the confirm list');
      await press(page, '.era-panel', "We'll watch all 1 account");
      const eraAddons = path.join(run.paths.wowRoot, '_classic_era_', 'Interface', 'AddOns');
      await waitFor(() => fs.existsSync(path.join(eraAddons, 'QuorvaneEra')), { what: 'the Classic Era add-on installed' });
      assert.ok(subcommands(sandbox).includes(`install-addons --addons-dir ${eraAddons} --profile classic_era`));
      await until(page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="link"]')?.textContent === 'Link Classic Era',
        null, '"Link Classic Era"');
      await press(page, '.connect-panel', 'Link Classic Era');
      await until(page, () => document.querySelector('.code-chip') !== null, null, 'the code panel');
      assert.equal(await panelHeading(page), 'Link Classic Era');
      await until(page, () => !document.getElementById('dashboard').hidden && document.querySelector('.view-status') !== null,
        null, 'the dashboard again', 40000);

      assert.ok(subcommands(sandbox).includes('pair --profile classic_era'));
      assert.equal(readJson(path.join(sandbox.dataFolder, 'config.json')).profiles.classic_era.paired, true);
      const newPid = await waitFor(() => { const pid = lockPid(sandbox); return pid && pid !== firstPid ? pid : 0; },
        { what: 'a new supervisor' });
      assert.ok(pidAlive(newPid));
      assert.equal(pidAlive(firstPid), false, 'the old daemon was stopped');
      // The stop came first: the new supervisor took the lock instead of
      // finding the old capture running and leaving (a plain start would
      // have). A start that finds the new one running (the dashboard's own,
      // which makes sure capture runs) is the idempotent start it should be.
      const events = supervisorEvents(sandbox);
      const started = events.findIndex((line) => line.includes(`pid=${newPid} started`));
      assert.ok(started >= 0, events.join('\n'));
      assert.match(events[started], /profiles=anniversary,classic_era/);
      assert.ok(!events.some((line) => line.includes(`found capture running as pid=${firstPid}`)), events.join('\n'));
      await waitFor(() => {
        const status = readJson(path.join(sandbox.dataFolder, 'status.json'));
        return status.profiles?.classic_era?.connected === true;
      }, { what: 'Classic Era reported connected' });
      // The tabs come with the dashboard's first poll after it is drawn
      // again; which one is chosen once they are there is the check.
      await until(page, () => document.querySelector('.hd-tab.on') !== null, null, 'the game tabs');
      assert.equal(await page.evaluate(() => document.querySelector('.hd-tab.on')?.dataset.profile), 'classic_era',
        'back on the Classic Era tab after its link');
    } finally {
      await run.app.stop();
    }
  });
});

describe('the game-folder repair', () => {
  test('from the daemon\'s repairRequired to done, with the configuration rewritten', async () => {
    const run = await startInstall({ anniversary: ['MAINACCOUNT', 'ALTACCOUNT'], configured: ['MAINACCOUNT'],
      knobs: { repairRequired: 'until-repaired' } });
    const { page, sandbox } = run.app;
    try {
      await until(page, () => document.querySelector('.view-status .lead-title')?.textContent === 'Game folder repair required',
        null, 'repair mode', 20000);
      await press(page, '.repair-panel', 'Repair all');
      await until(page, () => document.querySelector('.repair-panel h3')?.textContent === 'Ready to repair everything', null, 'the plan');
      assert.equal(await page.textContent('.repair-panel .panel-copy'),
        'Found 2 accounts across 1 game. Every account will be repaired automatically.');
      const pidBefore = lockPid(sandbox);
      await press(page, '.repair-panel', 'Apply repair');
      await until(page, () => document.querySelector('.repair-panel h3')?.textContent === 'Repair complete', null, 'done', 30000);
      assert.equal(await headline(page), 'Repair complete');
      assert.equal(await page.textContent('.toast .toast-msg'), 'Every game and account folder was repaired.');

      const config = readJson(path.join(sandbox.dataFolder, 'config.json'));
      assert.deepEqual(config.profiles.anniversary.accounts.map((a) => path.basename(path.dirname(path.dirname(a.savedVariablesPath)))),
        ['MAINACCOUNT', 'ALTACCOUNT']);
      assert.equal(config.paired, true, 'the link survives the repair');
      const runs = subcommands(sandbox);
      assert.ok(runs.indexOf('profile-repair-plan') < runs.indexOf('profile-repair-apply'));
      const newPid = await waitFor(() => { const pid = lockPid(sandbox); return pid && pid !== pidBefore ? pid : 0; },
        { what: 'capture restarted' });
      assert.ok(pidAlive(newPid));
      await waitFor(() => readJson(path.join(sandbox.dataFolder, 'status.json')).repairRequired === false,
        { what: 'the daemon no longer asks for a repair' });
    } finally {
      await run.app.stop();
    }
  });
});
