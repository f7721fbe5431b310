// The Settings and About views in a real browser with the fake shell:
// every section and its action, the failure texts, the two-step uninstall,
// the update channel, the diagnostics saves, and About's version, footer and
// chips.
import assert from 'node:assert/strict';
import { monoTexts } from './support/typefaces.js';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { scenarioValue, updateScenario } from './support/scripted-daemon.js';
import { openView, viewLog } from './support/view-mount.js';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

const MAIN = 'C:\\WoW\\_anniversary_\\WTF\\Account\\MAINACCOUNT\\SavedVariables\\Quorvane.lua';
const ERA = 'C:\\WoW\\_classic_era_\\WTF\\Account\\ERA1\\SavedVariables\\QuorvaneEra.lua';
const CONFIG = { paired: true, savedVariablesPath: MAIN, endpoint: 'https://raid.example', channel: 'dev', zevovevorToken: 'tok-123456', profiles: { classic_era: { savedVariablesPath: ERA } } };

async function clickIn(page, title, label) {
  await page.evaluate(([t, l]) => {
    const row = [...document.querySelectorAll('.srow')].find((r) => r.querySelector('.srow-title').textContent === t);
    [...row.querySelectorAll('button, label.switch')].find((b) => b.textContent === l || (l === 'switch' && b.matches('label.switch'))).click();
  }, [title, label]);
}
const controls = (page, title) => page.evaluate((t) => {
  const row = [...document.querySelectorAll('.srow')].find((r) => r.querySelector('.srow-title').textContent === t);
  return [...row.querySelector('.srow-ctl').children].map((c) => `${c.tagName.toLowerCase()}${c.disabled ? '[disabled]' : ''}:${c.textContent}`);
}, title);
const toasts = async (page) => (await viewLog(page)).toasts;
const waitToasts = (page, n) => page.waitForFunction((k) => globalThis.__log.toasts.length >= k, n);
// What both autostart runs (register and unregister) answer from now on.
const setAutostartAnswer = (page, answer) => updateScenario(page, {
  runs: { 'register-autostart': answer, 'unregister-autostart': answer },
});

describe('the Settings view', () => {
  test('sections and rows in order, from the config', async () => {
    const view = await openView(harness, 'settings', { config: CONFIG });
    try {
      const { page } = view;
      await page.waitForSelector('.sec.danger');
      const layout = await page.$$eval('.view-settings > .sec', (secs) => secs.map((s) => ({
        heading: s.querySelector(':scope > h2')?.textContent ?? null,
        rows: [...s.querySelectorAll('.srow')].map((r) => [r.querySelector('.srow-title').textContent, r.querySelector('.srow-desc')?.textContent ?? null]),
      })));
      assert.deepEqual(layout, [
        { heading: 'Guild connection', rows: [['Linked to the guild', 'Sends your raid events to the bot']] },
        { heading: 'World of Warcraft', rows: [
          ['Anniversary (TBC) · Account MAINACCOUNT', "Where the companion reads this game's addon data"],
          ['Repair every game and account', 'Automatically finds all supported WoW games and Battle.net accounts']] },
        { heading: 'Startup', rows: [['Launch automatically when I log in', 'Runs hidden in the tray']] },
        { heading: 'Add-ons', rows: [['Reinstall the in-game add-ons', 'Re-copies the current add-on files into WoW']] },
        { heading: 'Diagnostics', rows: [['Save a diagnostics report', 'Contains no secrets — send to TOVRIK or an officer']] },
        { heading: null, rows: [['Update channel', 'release = stable builds · dev = pre-release'], ['Server', 'Where the companion talks to the guild']] },
        { heading: 'Danger zone', rows: [['Uninstall companion', 'Removes the companion, its menu entry and your capture data']] },
      ]);
      assert.deepEqual(await controls(page, 'Anniversary (TBC) · Account MAINACCOUNT'), ['button:Change…', 'button:Open']);
      assert.deepEqual(await monoTexts(page, '.srow-wow .srow-title'), ['MAINACCOUNT'], 'the account id in the monospace face');
      assert.equal(await page.isChecked('.srow .switch input'), true, 'the startup switch starts on');
      assert.equal(await page.isHidden('.adv-rows'), true, 'Advanced starts collapsed');
      assert.equal(await page.textContent('.adv-toggle'), 'Show advanced');
      await page.click('.adv-toggle');
      assert.equal(await page.isVisible('.adv-rows'), true);
      assert.equal(await page.textContent('.adv-toggle'), 'Hide advanced', 'an open part offers to hide it');
      assert.deepEqual(await page.$$eval('.seg-btn', (b) => b.map((x) => [x.textContent, x.classList.contains('on')])), [['release', false], ['dev', true]]);
      assert.equal(await page.textContent('.endpoint'), 'https://raid.example');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test('an unreadable config, and Classic Era with and without a folder', async () => {
    const cases = [
      [{ configReadError: 'Permission denied (os error 13)' }, 'Anniversary (TBC) is not set yet', ['button:Change…'], 'release', '—'],
      [{ profile: 'classic_era', config: CONFIG }, 'Classic Era · Account ERA1', ['button:Change…', 'button:Open'], 'dev', 'https://raid.example'],
      [{ profile: 'classic_era', config: { paired: true } }, 'Classic Era is not set yet', ['button:Change…'], 'release', '—'],
    ];
    for (const [scenario, title, ctl, channel, server] of cases) {
      const view = await openView(harness, 'settings', scenario);
      try {
        const { page } = view;
        await page.waitForSelector('.sec.danger');
        assert.deepEqual(await controls(page, title), ctl);
        assert.equal(await page.textContent('.seg-btn.on'), channel);
        assert.equal(await page.evaluate(() => [...document.querySelectorAll('.srow')].find((r) => r.textContent.startsWith('Server')).querySelector('.srow-ctl').textContent), server);
      } finally {
        await view.close();
      }
    }
  });

  test('re-pair, change, repair all and open', async () => {
    const view = await openView(harness, 'settings', { config: CONFIG, openFolderError: 'folder does not exist' });
    try {
      const { page } = view;
      await page.waitForSelector('.sec.danger');
      await clickIn(page, 'Linked to the guild', 'Re-pair');
      await clickIn(page, 'Anniversary (TBC) · Account MAINACCOUNT', 'Change…');
      await clickIn(page, 'Repair every game and account', 'Repair all');
      await clickIn(page, 'Anniversary (TBC) · Account MAINACCOUNT', 'Open');
      await waitToasts(page, 1);
      const log = await viewLog(page);
      assert.deepEqual(log.actions, [['rePair'], ['openProfileRepair', { browse: true }], ['openProfileRepair']]);
      assert.deepEqual((await view.callsTo('open_folder')).map((c) => c.args.path), [MAIN]);
      assert.deepEqual(log.toasts, [['err', 'folder does not exist']]);
    } finally {
      await view.close();
    }
  });

  test('the startup switch registers, unregisters, and is put back on failure', async () => {
    const view = await openView(harness, 'settings', { config: CONFIG });
    try {
      const { page } = view;
      await page.waitForSelector('.sec.danger');
      await clickIn(page, 'Launch automatically when I log in', 'switch');
      await waitToasts(page, 1);
      assert.equal(await page.isChecked('.srow .switch input'), false);
      await clickIn(page, 'Launch automatically when I log in', 'switch');
      await waitToasts(page, 2);
      assert.equal(await page.isChecked('.srow .switch input'), true);
      await setAutostartAnswer(page, { ok: false, error: 'registry is locked' });
      await clickIn(page, 'Launch automatically when I log in', 'switch');
      await waitToasts(page, 3);
      assert.equal(await page.isChecked('.srow .switch input'), true, 'back on after the failure');
      assert.equal(await page.isDisabled('.srow .switch input'), false);
      await setAutostartAnswer(page, { ok: false });
      await clickIn(page, 'Launch automatically when I log in', 'switch');
      await waitToasts(page, 4);
      // An answer without `ok: true` registered nothing: a failure, as in the wizard.
      await setAutostartAnswer(page, { ok: true });
      await clickIn(page, 'Launch automatically when I log in', 'switch');
      await waitToasts(page, 5);
      await setAutostartAnswer(page, {});
      await clickIn(page, 'Launch automatically when I log in', 'switch');
      await waitToasts(page, 6);
      assert.equal(await page.isChecked('.srow .switch input'), false, 'back off after the answer without ok');
      assert.deepEqual(await toasts(page), [
        ['ok', 'Removed from login'],
        ['ok', 'Will launch at login'],
        ['err', "Couldn't change startup: registry is locked"],
        ['err', "Couldn't change startup: Could not unregister autostart"],
        ['ok', 'Removed from login'],
        ['err', "Couldn't change startup: Could not register autostart"],
      ]);
      assert.deepEqual((await view.callsTo('run_daemon')).map((c) => c.args.args), [
        ['unregister-autostart'], ['register-autostart'], ['unregister-autostart'], ['unregister-autostart'],
        ['unregister-autostart'], ['register-autostart'],
      ]);
    } finally {
      await view.close();
    }
  });

  test('Reinstall all: a note on success, the button back and a toast on failure', async () => {
    const view = await openView(harness, 'settings', { config: CONFIG, reinstall: 'fail:WoW folder not set yet' });
    try {
      const { page } = view;
      await page.waitForSelector('.sec.danger');
      await clickIn(page, 'Reinstall the in-game add-ons', 'Reinstall all');
      await waitToasts(page, 1);
      assert.deepEqual(await controls(page, 'Reinstall the in-game add-ons'), ['button:Reinstall all']);
      assert.deepEqual(await toasts(page), [['err', 'WoW folder not set yet']]);
      await page.evaluate(() => { globalThis.__sim.reinstall = [{ installed: [] }]; });
      await clickIn(page, 'Reinstall the in-game add-ons', 'Reinstall all');
      await page.waitForSelector('.srow .note');
      assert.deepEqual(await controls(page, 'Reinstall the in-game add-ons'), ['span:Add-ons reinstalled']);
    } finally {
      await view.close();
    }
  });

  test('the update channel is written and toasted; a failed write says so and keeps the saved choice marked', async () => {
    const view = await openView(harness, 'settings', { config: { ...CONFIG, channel: undefined } });
    try {
      const { page } = view;
      await page.waitForSelector('.sec.danger');
      await page.click('.adv-toggle');
      assert.equal(await page.textContent('.seg-btn.on'), 'release');
      await page.click('.seg-btn:has-text("dev")');
      await waitToasts(page, 1);
      const written = await scenarioValue(page, 'config');
      assert.equal(written.channel, 'dev');
      assert.deepEqual(written.profiles, CONFIG.profiles, 'nothing else changes');
      await page.evaluate(() => { globalThis.__sim.calls.write_config = { $fail: 'Read-only file system (os error 30)' }; });
      await page.click('.seg-btn:has-text("release")');
      await waitToasts(page, 2);
      assert.deepEqual(await toasts(page), [
        ['ok', 'Update channel: dev'],
        ['err', "Couldn't change the update channel: Read-only file system (os error 30)"],
      ]);
      assert.deepEqual(await page.$$eval('.seg-btn', (b) => b.map((x) => [x.textContent, x.getAttribute('aria-pressed')])), [['release', 'false'], ['dev', 'true']]);
      assert.equal((await scenarioValue(page, 'config')).channel, 'dev', 'the failed write left the file alone');
    } finally {
      await view.close();
    }
  });

  test('diagnostics to the Desktop and through the dialog, with a masked report', async () => {
    const view = await openView(harness, 'settings', {
      config: CONFIG, status: { daemonVersion: '1.4.2' }, logs: { 'daemon.log': 'boot\nsent tok-123456\n' }, dialog: '/tmp/x/report.txt',
    });
    try {
      const { page } = view;
      await page.waitForSelector('.sec.danger');
      await clickIn(page, 'Save a diagnostics report', 'To Desktop');
      await waitToasts(page, 1);
      await clickIn(page, 'Save a diagnostics report', 'Save as…');
      await waitToasts(page, 2);
      await page.evaluate(() => {
        globalThis.__sim.dialog = null;
        globalThis.__sim.calls.save_diagnostics_to_desktop = { $fail: 'cannot resolve Desktop: no home' };
      });
      await clickIn(page, 'Save a diagnostics report', 'Save as…');
      await clickIn(page, 'Save a diagnostics report', 'To Desktop');
      await waitToasts(page, 3);
      const all = await toasts(page);
      assert.equal(all.length, 3, 'a cancelled dialog is silent');
      assert.match(all[0][1], /^Saved Quorvane-diagnostics-\d{4}-\d\d-\d\d\.txt to your Desktop$/);
      assert.deepEqual(all.slice(1), [['ok', 'Saved diagnostics to /tmp/x/report.txt'], ['err', "Couldn't save diagnostics: cannot resolve Desktop: no home"]]);
      const [saved] = await view.callsTo('save_diagnostics_to_desktop');
      assert.ok(saved.args.contents.includes('=== daemon.log ===\nboot\nsent <redacted>\n'));
      assert.equal(saved.args.contents.includes('tok-123456'), false);
      assert.deepEqual(await controls(page, 'Save a diagnostics report'), ['button:To Desktop', 'button:Save as…'], 'no button left disabled');
    } finally {
      await view.close();
    }
  });

  test('the confirmation opens in view, its button filled as the dangerous one', async () => {
    const view = await openView(harness, 'settings', { config: CONFIG });
    try {
      const { page } = view;
      await page.waitForSelector('.sec.danger');
      // The member has scrolled until the row's button just shows at the
      // foot of the pane: a focused control that is partly in view is not
      // scrolled to, so the confirmation would open below the fold.
      await page.evaluate(() => {
        const pane = document.querySelector('.pane-body');
        pane.style.cssText = 'height: 300px; width: 440px; overflow: auto';
        const start = document.querySelector('.sec.danger button');
        pane.scrollTop += start.getBoundingClientRect().top - (pane.getBoundingClientRect().bottom - 8);
        start.click();
      });
      await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
      const seen = await page.evaluate(() => {
        const box = document.querySelector('.pane-body').getBoundingClientRect();
        const confirm = [...document.querySelectorAll('.sec.danger button')].find((b) => b.textContent === 'Confirm uninstall');
        // The whole row: the words of the confirmation as well as its buttons.
        const at = confirm.closest('.srow').getBoundingClientRect();
        const style = getComputedStyle(confirm);
        return { inView: at.top >= box.top - 1 && at.bottom <= box.bottom + 1, background: style.backgroundColor, color: style.color, opacity: style.opacity };
      });
      assert.deepEqual(seen, { inView: true, background: 'rgb(180, 54, 44)', color: 'rgb(255, 255, 255)', opacity: '1' });
    } finally {
      await view.close();
    }
  });

  test('the two-step uninstall: confirm, a failure toast, then the cleaned-up note', async () => {
    const view = await openView(harness, 'settings', { config: CONFIG, uninstall: 'fail:Zevovevor purge failed with status exit code: 3' });
    const CONFIRM = 'span:This stops syncing and removes the companion, its menu entry and your capture data.';
    try {
      const { page } = view;
      await page.waitForSelector('.sec.danger');
      assert.deepEqual(await controls(page, 'Uninstall companion'), ['button:Uninstall…']);
      await clickIn(page, 'Uninstall companion', 'Uninstall…');
      assert.deepEqual(await controls(page, 'Uninstall companion'), [CONFIRM, 'button:Cancel', 'button:Confirm uninstall']);
      assert.deepEqual((await viewLog(page)).actions, [], 'the first step runs nothing');
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Confirm uninstall');
      await clickIn(page, 'Uninstall companion', 'Confirm uninstall');
      await waitToasts(page, 1);
      assert.deepEqual(await toasts(page), [['err', 'Zevovevor purge failed with status exit code: 3']]);
      assert.deepEqual(await controls(page, 'Uninstall companion'), [CONFIRM, 'button:Cancel', 'button:Confirm uninstall']);
      await page.evaluate(() => { globalThis.__sim.uninstall = { programRemoved: false }; });
      await clickIn(page, 'Uninstall companion', 'Confirm uninstall');
      await page.waitForFunction(() => document.querySelector('.sec.danger .srow-ctl').textContent.includes('capture data is gone'));
      // Words for the system it runs on: the browser here is not on Windows.
      assert.deepEqual(await controls(page, 'Uninstall companion'), [CONFIRM,
        'span:Syncing has stopped and your capture data is gone. This copy wasn’t installed, so its program files stay where they are; delete that folder to remove it.']);
      assert.equal((await viewLog(page)).actions.length, 2);
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Danger zone');
    } finally {
      await view.close();
    }
  });

  test('the uninstall confirm closes by Cancel or by Escape, focus back on "Uninstall…", nothing run', async () => {
    const ways = [
      ['Cancel pressed by keyboard', async (page) => { await page.keyboard.press('Shift+Tab'); await page.keyboard.press('Enter'); }],
      ['Escape on the confirm', (page) => page.keyboard.press('Escape')],
    ];
    for (const [way, close] of ways) {
      const view = await openView(harness, 'settings', { config: CONFIG });
      try {
        const { page } = view;
        await page.waitForSelector('.sec.danger');
        await page.locator('.sec.danger button', { hasText: 'Uninstall…' }).focus();
        await page.keyboard.press('Enter');
        assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Confirm uninstall', way);
        await close(page);
        assert.deepEqual(await controls(page, 'Uninstall companion'), ['button:Uninstall…'], way);
        assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Uninstall…', way);
        assert.deepEqual((await viewLog(page)).actions, [], way);
      } finally {
        await view.close();
      }
    }
  });
});

describe('the About view', () => {
  test('identity, version, privacy statement, channel and chips', async () => {
    const view = await openView(harness, 'about', { config: { channel: 'dev' }, status: { daemonVersion: '1.4.2' }, desktop: '/home/m/Desktop' });
    try {
      const { page } = view;
      await page.waitForFunction(() => document.querySelector('.about-version').textContent !== 'version —');
      assert.deepEqual(await page.evaluate(() => ({
        name: document.querySelector('.about-name').textContent,
        version: document.querySelector('.about-version').textContent,
        privacy: document.querySelector('.about-privacy').textContent,
        chips: [...document.querySelectorAll('.chip')].map((c) => c.textContent),
        footer: document.querySelector('.about-footer').textContent,
        mark: document.querySelector('.about-mark svg').getAttribute('width'),
      })), {
        name: 'Quorvane Zevovevor',
        version: 'version 1.4.2',
        privacy: 'Reads only your Quorvane add-on data and sends raid events to the guild bot. Nothing else leaves your machine.',
        chips: ['Ask TOVRIK', 'Guild site', 'Diagnostics'],
        footer: 'Channel: dev',
        mark: '28',
      });
      for (const chip of await page.$$('.chip')) await chip.click();
      await waitToasts(page, 1);
      assert.deepEqual((await view.callsTo('open_url')).map((c) => c.args.url), ['https://updates.quorvane.gg/raidbot/', 'https://updates.quorvane.gg']);
      assert.match((await toasts(page))[0][1], /^Saved Quorvane-diagnostics-.*\.txt to your Desktop$/);
      assert.deepEqual(view.errors, [], 'a failed URL opening is ignored');
    } finally {
      await view.close();
    }
  });

  test('no status.json and an unreadable config', async () => {
    const view = await openView(harness, 'about', { status: null, configReadError: 'Permission denied (os error 13)' });
    try {
      const { page } = view;
      await page.waitForFunction(() => document.querySelector('.about-footer').textContent !== '');
      assert.equal(await page.textContent('.about-version'), 'version —');
      assert.equal(await page.textContent('.about-footer'), 'Channel: release');
    } finally {
      await view.close();
    }
  });
});
