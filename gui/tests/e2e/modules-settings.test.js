// The Modules, Settings and About views in the real host with the simulated
// daemon: a module switch (the written selection, the daemon's command
// line, the add-on on disk), Reinstall, the logon start off and on, a
// diagnostics report saved to the Desktop and through the Save dialog
// driven on the display, and the two-step uninstall ending the host.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { projectVersion } from '../support/host-build.js';
import { waitFor, windowVisible } from './support/host-app.js';
import { startWindowManager } from './support/window-manager.js';
import { SECRET, clickButton, daemonRuns, showView, startSettled, toastMatching } from './settled-install.js';

const run = promisify(execFile);
const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));
const reconcileText = (page) => page.evaluate(() => document.querySelector('.mod-reconcile')?.textContent ?? null);
const toc = (paths, folder) => path.join(paths.addons, folder, `${folder}.toc`);

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

describe('a linked install', () => {
  let s;
  before(async () => { s = await startSettled(); });
  after(async () => { await s?.app.stop(); });

  test('a module switch writes the whole selection and runs the install for the AddOns folder', async () => {
    const { page } = s.app;
    // The member has the CurseForge module already, so no guidance is due.
    fs.mkdirSync(path.join(s.paths.addons, 'QuorvaneMeterBridge'));
    fs.writeFileSync(toc(s.paths, 'QuorvaneMeterBridge'), '## Title: Meter Bridge\n## Version: 2.1\n');
    await showView(page, 'modules', '.mod-row[data-id="world_buffs"]');
    assert.equal(await reconcileText(page), 'Module settings are kept even when you turn one off');
    await page.evaluate(() => document.querySelector('.mod-row[data-id="world_buffs"] .switch input').click());
    await waitFor(async () => (await reconcileText(page))?.startsWith('Installed '), { what: 'the install outcome' });
    assert.equal(await reconcileText(page), 'Installed World Buffs · settings are kept even when you turn one off',
      'the line names the module switched, not the other folders the same install wrote');

    const config = readJson(path.join(s.sandbox.dataFolder, 'config.json'));
    assert.deepEqual(config.modules, { crafting: true, world_buffs: true }, 'every switchable module, not just the one');
    assert.equal(config.zevovevorToken, SECRET, 'the rest of the config is kept');
    const installs = daemonRuns(s.paths).filter((args) => args[0] === 'install-addons');
    assert.deepEqual(installs, [['install-addons', '--addons-dir', s.paths.addons]]);
    assert.ok(fs.existsSync(toc(s.paths, 'Quorvane_WorldBuffs')));
    // The list is read again, so the chip shows the version now on disk.
    await waitFor(() => page.evaluate(() => document.querySelector('.mod-row[data-id="world_buffs"] .mod-chip').textContent === 'v1.4.0'),
      { what: 'the new version chip' });

    await page.evaluate(() => document.querySelector('.mod-row[data-id="crafting"] .switch input').click());
    await waitFor(async () => (await reconcileText(page)) === 'Removed Crafting · settings are kept even when you turn one off', { what: 'the removal' });
    assert.deepEqual(readJson(path.join(s.sandbox.dataFolder, 'config.json')).modules, { crafting: false, world_buffs: true });
    assert.equal(fs.existsSync(toc(s.paths, 'Quorvane_Crafting')), false);
  });

  test('Reinstall puts a module back on disk', async () => {
    const { page } = s.app;
    fs.rmSync(path.join(s.paths.addons, 'Quorvane_RaidLog'), { recursive: true });
    const before = daemonRuns(s.paths).length;
    await page.evaluate(() => document.querySelector('.mod-row[data-id="raid_log"] .mod-name').click());
    await page.evaluate(() => document.querySelector('.mod-row[data-id="raid_log"] .mod-reinstall').click());
    await waitFor(async () => (await reconcileText(page)) === 'Reinstalled Raid Log', { what: 'the reinstall' });
    assert.ok(fs.existsSync(toc(s.paths, 'Quorvane_RaidLog')));
    assert.deepEqual(daemonRuns(s.paths).slice(before).filter((args) => args[0] === 'install-addons'),
      [['install-addons', '--addons-dir', s.paths.addons]]);
    assert.deepEqual(readJson(path.join(s.sandbox.dataFolder, 'config.json')).modules, { crafting: false, world_buffs: true },
      'a reinstall writes no selection');
  });

  test('the logon start is turned off and on through the daemon', async () => {
    const { page } = s.app;
    await showView(page, 'settings', '.view-settings .sec.danger');
    fs.mkdirSync(path.dirname(s.paths.autostart), { recursive: true });
    fs.writeFileSync(s.paths.autostart, 'registered by setup\n');
    const toggle = () => page.evaluate(() => document.querySelector('.view-settings .switch input').click());
    await toggle();
    assert.equal(await toastMatching(page, /login/), 'Removed from login');
    assert.equal(fs.existsSync(s.paths.autostart), false);
    await toggle();
    await waitFor(async () => (await toastMatching(page, /login/)) === 'Will launch at login', { what: 'the second toast' });
    assert.match(fs.readFileSync(s.paths.autostart, 'utf8'), / supervise\n$/);
    assert.deepEqual(daemonRuns(s.paths).filter((args) => args[0].endsWith('autostart')), [['unregister-autostart'], ['register-autostart']]);
  });

  test('a diagnostics report goes to the Desktop, masked, and the Desktop is opened', async () => {
    const { page } = s.app;
    // A daemon that once logged its credential.
    fs.appendFileSync(path.join(s.sandbox.dataFolder, 'daemon.log'), `[debug] auth header Bearer ${SECRET}\n`);
    await clickButton(page, 'To Desktop');
    const toast = await toastMatching(page, /Desktop/);
    const name = /^Saved (Quorvane-diagnostics-\d{4}-\d\d-\d\d\.txt) to your Desktop$/.exec(toast)[1];
    const file = path.join(s.paths.desktop, name);
    const report = fs.readFileSync(file, 'utf8');
    assert.match(report, /^Quorvane Zevovevor - diagnostics\nGenerated: /);
    const version = projectVersion(); // the development bundle's daemon reports the program's own
    assert.ok(report.includes(`\nApp version: ${version}\nDaemon version: ${version}\n`), report.slice(0, 200));
    assert.match(report, /\n=== health ===\nHealth: connected\n/);
    assert.match(report, /\n {2}\[primary\] Account MAINACCOUNT: connected · events=\d+\n/);
    assert.match(report, /\n=== daemon\.log ===\n(.*\n)*\[debug\] auth header Bearer <redacted>\n$/);
    assert.equal(report.includes(SECRET), false, 'the credential is nowhere in the report');
    assert.deepEqual(fs.readdirSync(s.paths.desktop), [name], 'nothing else is left on the Desktop');
    await waitFor(() => fs.existsSync(s.paths.opened) && fs.readFileSync(s.paths.opened, 'utf8').includes(s.paths.desktop),
      { what: 'the Desktop opened' });
  });

  test('Save as… through the dialog on the display, and a cancelled dialog', async () => {
    const { app } = s;
    await app.trayItem.activate();  // the member opens the window
    await waitFor(() => windowVisible(app.page), { what: 'the window' });
    const target = path.join(s.sandbox.root, 'chosen', 'report for officers.txt');
    fs.mkdirSync(path.dirname(target));

    const dialog = async () => {
      await clickButton(app.page, 'Save as…');
      const { stdout } = await waitFor(() => run('xdotool', ['search', '--onlyvisible', '--name', '^Save']).catch(() => null),
        { what: 'the Save dialog' });
      return stdout.trim().split('\n')[0];
    };
    let id = await dialog();
    await run('xdotool', ['windowactivate', '--sync', id]);
    await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    await run('xdotool', ['type', '--delay', '20', target]);
    await run('xdotool', ['key', 'Return']);
    assert.equal(await toastMatching(app.page, /^Saved diagnostics/), `Saved diagnostics to ${target}`);
    assert.match(fs.readFileSync(target, 'utf8'), /^Quorvane Zevovevor - diagnostics\n/);

    // A bare name lands where the dialog opened: the Desktop, not the program's working folder.
    await app.page.evaluate(() => { document.querySelector('.toast').hidden = true; });
    id = await dialog();
    await run('xdotool', ['windowactivate', '--sync', id]);
    await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    await run('xdotool', ['type', '--delay', '20', 'from the start folder.txt']);
    await run('xdotool', ['key', 'Return']);
    const onDesktop = path.join(s.paths.desktop, 'from the start folder.txt');
    assert.equal(await toastMatching(app.page, /^Saved diagnostics/), `Saved diagnostics to ${onDesktop}`);
    fs.rmSync(onDesktop);

    await app.page.evaluate(() => { document.querySelector('.toast').hidden = true; });
    id = await dialog();
    await run('xdotool', ['windowactivate', '--sync', id]);
    await run('xdotool', ['key', 'Escape']);
    await waitFor(async () => (await run('xdotool', ['search', '--onlyvisible', '--name', '^Save']).catch(() => null)) === null,
      { what: 'the dialog closed' });
    // The button stays disabled until the page has handled the dialog's answer.
    await waitFor(() => app.page.evaluate(() => [...document.querySelectorAll('.pane-body button')]
      .some((b) => b.textContent === 'Save as…' && !b.disabled)), { what: 'the Save as… button again' });
    assert.equal(await app.page.evaluate(() => document.querySelector('.toast').hidden), true, 'a cancel is silent');
    assert.deepEqual(fs.readdirSync(path.dirname(target)), ['report for officers.txt']);
  });

  test('About shows the running daemon version and the channel', async () => {
    const { page } = s.app;
    await showView(page, 'about', '.view-about');
    const expected = `version ${projectVersion()}`;
    await waitFor(() => page.evaluate((text) => document.querySelector('.about-version').textContent === text, expected),
      { what: 'the version' });
    assert.equal(await page.evaluate(() => document.querySelector('.about-footer').textContent), 'Channel: release');
  });
});

describe('a copy that was not installed', () => {
  let s;
  before(async () => { s = await startSettled(); });
  after(async () => { await s?.app.stop(); });

  test('the uninstall removes the data and ends on a screen that says so, with capture stopped', async () => {
    const { page, host } = s.app;
    await s.app.trayItem.activate();
    await waitFor(() => windowVisible(page), { what: 'the window' });
    await showView(page, 'settings', '.view-settings .sec.danger');
    await clickButton(page, 'Uninstall…');
    await clickButton(page, 'Confirm uninstall');
    await waitFor(() => page.evaluate(() => !document.getElementById('removed').hidden), { what: 'the removed screen' });
    const shown = () => page.evaluate(() => ({
      screens: ['startup-status', 'wizard', 'dashboard', 'retirement', 'removed'].filter((id) => !document.getElementById(id).hidden),
      text: [...document.querySelectorAll('#removed h1, #removed p')].map((n) => n.textContent),
      focused: document.activeElement?.id ?? null,
    }));
    const expected = {
      screens: ['removed'],
      text: ['Removed', 'Syncing has stopped and your capture data is gone.',
        'This copy wasn’t installed, so its program files stay where they are; delete that folder to remove it.',
        'You can close this window.'],
      focused: 'removed-heading',
    };
    assert.deepEqual(await shown(), expected);
    assert.equal(fs.existsSync(path.join(s.sandbox.dataFolder, 'config.json')), false, 'the data is purged');
    assert.equal(host.child.exitCode, null, 'the program keeps running: nothing removed it');
    // Two poll rounds later nothing has started capture again or drawn another screen.
    await new Promise((r) => setTimeout(r, 11000));
    assert.deepEqual(await shown(), expected);
    assert.equal(fs.existsSync(path.join(s.sandbox.dataFolder, 'status.json')), false, 'no daemon wrote a status again');
    assert.equal(fs.existsSync(path.join(s.sandbox.dataFolder, 'capture.lock')), false, 'no capture runs');
  });
});

describe('an installed copy', () => {
  let s;
  before(async () => { s = await startSettled({ installed: true }); });
  after(async () => { await s?.app.stop(); });

  test('the two-step uninstall purges, starts the uninstaller and ends the host', async () => {
    const { page, host } = s.app;
    await showView(page, 'settings', '.view-settings .sec.danger');
    await clickButton(page, 'Uninstall…');
    assert.equal(await page.evaluate(() => document.querySelector('.sec.danger .srow-ctl').textContent),
      'This stops syncing and removes the companion, its menu entry and your capture data.CancelConfirm uninstall');
    assert.equal(host.child.exitCode, null, 'the first step changes nothing');
    assert.ok(fs.existsSync(path.join(s.sandbox.dataFolder, 'config.json')));
    await clickButton(page, 'Confirm uninstall');
    const exit = await host.exited;
    assert.deepEqual(exit, { code: 0, signal: null });
    await waitFor(() => fs.existsSync(s.paths.uninstallerArgs), { what: 'the uninstaller run' });
    assert.equal(fs.readFileSync(s.paths.uninstallerArgs, 'utf8'), '/S\n');
    assert.equal(fs.existsSync(path.join(s.sandbox.dataFolder, 'config.json')), false, 'the data is purged');
    assert.equal(fs.existsSync(path.join(s.sandbox.appdata, 'QuorvaneSim', 'tokens')), false, 'and the stored token');
  });
});
