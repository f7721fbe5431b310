// A true first run in the real host with the simulated daemon: the wizard
// from Welcome to the dashboard, and the ways pairing can end.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { projectVersion } from '../support/host-build.js';
import { lockPid, pidAlive, windowVisible } from './support/host-app.js';
import { startWindowManager } from './support/window-manager.js';
import { click, headingIs, present, opened, readJson, startFirstRun, waitFor, walkToLink } from './wizard-run.js';

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

describe('a true first run, pairing approved', () => {
  let run;
  before(async () => { run = await startFirstRun({ pairing: 'approve', pairDelaySeconds: 3 }); });
  after(async () => { await run.app.stop(); });  // it ends the supervisor the wizard started too

  test('Welcome, Find, Link, Install, Autostart, then the dashboard, with everything on disk', async () => {
    const { page } = run.app;
    const { paths, sandbox } = run;
    await walkToLink(page);
    assert.equal(await windowVisible(page), true, 'a true first run shows the window');

    const config = readJson(path.join(sandbox.dataFolder, 'config.json'));
    assert.equal(config.savedVariablesPath, paths.main);
    assert.deepEqual(config.profiles.anniversary.accounts, [{ savedVariablesPath: paths.main }, { savedVariablesPath: paths.alt }]);
    assert.equal(config.profiles.classic_era, undefined, 'anniversary only when both games are present');
    assert.ok(fs.existsSync(paths.alt), 'the fresh account got its stub file');
    assert.equal(fs.existsSync(paths.era), false);

    await click(page, 'Link Anniversary (TBC)');
    await present(page, '.code-chip');
    assert.equal(await page.textContent('.code-chip .code-text'), 'QZV-7K4M');
    await waitFor(() => opened(paths).length === 1, { what: 'the connect page to be opened' });
    assert.deepEqual(opened(paths), ['https://raid.quorvane.example/connect']);
    await headingIs(page, 'Linked! ✓');
    await headingIs(page, 'Install the addons');
    assert.equal(readJson(path.join(sandbox.dataFolder, 'config.json')).paired, true, 'the daemon recorded the pairing');

    await click(page, 'Install');
    await headingIs(page, 'Run at startup');
    assert.ok(fs.readdirSync(paths.addonsA).length > 0, 'the add-ons are in the first account\'s AddOns folder');

    await click(page, 'Enable autostart');
    await page.waitForFunction(() => document.getElementById('wizard').hidden && !document.getElementById('dashboard').hidden);
    assert.ok(fs.existsSync(paths.autostart), 'the autostart marker');
    const pid = await waitFor(() => lockPid(sandbox), { what: 'the capture lock' });
    assert.ok(pidAlive(pid), 'a running supervisor holds the capture lock');
    await waitFor(() => fs.existsSync(path.join(sandbox.dataFolder, 'status.json')), { what: 'status.json' });
    assert.equal(readJson(path.join(sandbox.dataFolder, 'status.json')).daemonVersion, projectVersion(),
      'the development bundle\'s daemon reports the program\'s own version');
  });
});

describe('pairing that does not succeed', () => {
  test('refused: the step holds with the daemon\'s reason and Retry', async () => {
    const run = await startFirstRun({ pairing: 'refuse', pairDelaySeconds: 1 });
    try {
      const { page } = run.app;
      await walkToLink(page);
      await click(page, 'Link Anniversary (TBC)');
      await present(page, '#step-panel p.error');
      assert.equal(await page.textContent('#step-panel p.error'), 'The code was declined on the connect page.');
      assert.deepEqual(await page.$$eval('#step-actions button', (b) => b.map((x) => x.textContent)), ['Retry']);
      assert.equal(await page.evaluate(() => document.querySelector('#steps [data-step="pair"]').className), 'step step-error');
    } finally {
      await run.app.stop();
    }
  });

  test('retired: the retirement screen replaces the wizard', async () => {
    const run = await startFirstRun({ pairing: 'retire', pairDelaySeconds: 1 });
    try {
      const { page } = run.app;
      await walkToLink(page);
      await click(page, 'Link Anniversary (TBC)');
      await page.waitForFunction(() => !document.getElementById('retirement').hidden, null, { timeout: 30000 });
      assert.equal(await page.evaluate(() => document.getElementById('wizard').hidden), true);
      assert.equal(await page.textContent('#retirement p'), 'The Zevovevor is Deprecated, Please Uninstall.');
    } finally {
      await run.app.stop();
    }
  });

  test('never starting: after the 30 s watchdog the step says so and offers Retry', async () => {
    const run = await startFirstRun({ pairing: 'silent' });
    try {
      const { page } = run.app;
      await walkToLink(page);
      await click(page, 'Link Anniversary (TBC)');
      await present(page, '#step-panel p.error', 45000);
      assert.equal(await page.textContent('#step-panel p.error'), 'Pairing did not start (no response). Please try again.');
      assert.equal(await page.$('.code-chip'), null);
      assert.deepEqual(opened(run.paths), []);
    } finally {
      await run.app.stop();
    }
  });
});
