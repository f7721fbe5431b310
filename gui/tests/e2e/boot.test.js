// The boot and the dashboard in the real host with the simulated daemon:
// a paired install boots hidden to the dashboard and starts capture, a
// fresh install shows the wizard, a retired one the retirement screen, and
// a daemon killed mid-run lights the tray and, once the alarm escalates,
// posts the disconnection notification without ever showing the window.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  invokeFromPage, lockPid, makeSandbox, painted, pastBootHide, pidAlive, startApp, waitFor, windowVisible, writeDataFile,
} from './support/host-app.js';
import { linkedSandbox } from './support/linked-install.js';
import { screenshotDisplay, startWindowManager } from './support/window-manager.js';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const shotsDir = path.join(repoRoot, 'test-results', 'e2e-boot');
const NOTICE = 'Lost connection to the guild — click the tray icon when you\'re out of danger.';
// Short health-alarm timings, through the page's own test override.
const SHORT_ALARM = '?alarm-grace-ms=0&alarm-sustain-ms=5000&alarm-recover-grace-ms=5000';

let wm;
before(async () => {
  wm = await startWindowManager();
  fs.mkdirSync(shotsDir, { recursive: true });
});
after(async () => { await wm?.stop(); });

/** A sandbox whose install is set up and linked: config, a stored token and an account file. */
const pairedSandbox = (knobs = {}) => linkedSandbox('qz-e2e-boot-', { heartbeatSeconds: 1, ...knobs });

function writeSim(sandbox, knobs) {
  writeDataFile(sandbox, 'sim.json', JSON.stringify(knobs));
}

const dataFile = (sandbox, name) => path.join(sandbox.dataFolder, name);
const readText = (file) => (fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '');
const captureStarts = (sandbox) => readText(dataFile(sandbox, 'start_capture.log'))
  .split('\n').filter((line) => line.includes('spawned daemon supervise')).length;
const visibleScreens = (page) => page.evaluate(() => ['startup-status', 'wizard', 'dashboard', 'retirement']
  .filter((id) => !document.getElementById(id).hidden));

// The host's web engine predates the visibility checks playwright's own
// waits use, so these waits read the document instead.
const waitForShell = (page) => waitFor(() => page.evaluate(() => document.querySelector('#dashboard .shell') !== null),
  { what: 'the dashboard shell' });

/** Fails the test if the window is ever seen shown while `run` goes on. */
async function neverShown(page, run) {
  let shown = false;
  let watching = true;
  const watcher = (async () => {
    while (watching) {
      if (await windowVisible(page).catch(() => false)) shown = true;
      await new Promise((r) => setTimeout(r, 200));
    }
  })();
  try {
    return await run();
  } finally {
    watching = false;
    await watcher;
    assert.equal(shown, false, 'the window was shown by a background event');
  }
}

async function screenshot(app, name) {
  await app.trayItem.activate();  // a user action shows the window
  await waitFor(() => windowVisible(app.page), { what: 'the window for the screenshot' });
  await painted(app.page);
  const file = path.join(shotsDir, name);
  await screenshotDisplay(file);
  return file;
}

describe('a paired install', () => {
  let app;
  before(async () => { app = await startApp({ sandbox: pairedSandbox() }); });
  after(async () => { await app?.stop(); });  // it ends the sandbox's daemon too

  test('boots hidden to the dashboard and starts capture', async () => {
    await neverShown(app.page, async () => {
      await waitForShell(app.page);
      assert.deepEqual(await visibleScreens(app.page), ['dashboard']);
      await waitFor(() => captureStarts(app.sandbox) >= 1, { what: 'start_capture' });
      const pid = await waitFor(() => lockPid(app.sandbox), { what: 'the capture lock' });
      assert.ok(pidAlive(pid), 'the daemon runs');
      await waitFor(async () => (await app.page.locator('.rail-dot').getAttribute('class')) === 'rail-dot tone-ok',
        { what: 'a healthy dot', timeoutMs: 20000 });
      await pastBootHide(app);
    });
    assert.equal((await app.trayItem.toolTip()).title, 'Quorvane Zevovevor');
    assert.equal(await app.page.title(), 'Quorvane Zevovevor');
  });

  test('a tray click shows the dashboard, and it hides again', async () => {
    const file = await screenshot(app, 'dashboard.png');  // for the eyes; the checks read the page
    assert.ok(fs.statSync(file).size > 0);
    assert.deepEqual(await visibleScreens(app.page), ['dashboard']);
    assert.equal(await app.page.locator('.pane-hd h1').textContent(), 'Status');
    await invokeFromPage(app.page, 'hide_window', {});
    await waitFor(async () => !(await windowVisible(app.page)), { what: 'the window hidden again' });
  });

  test('a daemon killed mid-run lights the tray, restarts once, then posts the notification', async () => {
    const normalIcon = await app.trayItem.iconFingerprint();
    // Start the page again with short alarm timings (the host never loads it so).
    await app.page.goto(`quorvane://localhost/index.html${SHORT_ALARM}`);
    await waitForShell(app.page);
    await waitFor(async () => (await app.page.locator('.rail-dot').getAttribute('class')) === 'rail-dot tone-ok',
      { what: 'a healthy dot after the reload' });

    // The member left the window on About.
    await app.page.evaluate(() => { location.hash = '#/about'; });
    await neverShown(app.page, async () => {
      // The daemon's last status is old, then it dies, and it cannot come back.
      writeSim(app.sandbox, { wowRoot: path.join(app.sandbox.appdata, 'wow'), heartbeatSeconds: 1,
        staleSeconds: 3600, faults: { supervise: 'fail' } });
      const pid = lockPid(app.sandbox);
      await waitFor(() => {
        const status = JSON.parse(readText(dataFile(app.sandbox, 'status.json')) || '{}');
        return status.updatedAt && Date.now() / 1000 - status.updatedAt > 3000;
      }, { what: 'the stale status' });
      const startsBefore = captureStarts(app.sandbox);
      process.kill(pid, 'SIGKILL');
      await waitFor(() => !pidAlive(pid), { what: 'the daemon gone' });

      await waitFor(async () => (await app.trayItem.iconFingerprint()) !== normalIcon,
        { what: 'the attention icon', timeoutMs: 20000 });
      assert.equal((await app.trayItem.toolTip()).title, 'Quorvane Zevovevor \u2014 connection lost');

      const note = await app.notifications.waitForNotification(40000);
      assert.equal(note.summary, 'Quorvane Zevovevor');
      assert.equal(note.body, NOTICE);
      assert.equal(captureStarts(app.sandbox), startsBefore + 1, 'one silent restart before the notification');
      assert.equal(await app.page.evaluate(() => location.hash), '#/status', 'the hidden page went to Status');
      // The alarm posts once per unhealthy spell; a second post would come at
      // a poll within its sustain (5 s here): none comes in that span and a
      // second past it.
      await new Promise((r) => setTimeout(r, 6000));
      assert.equal(app.notifications.received.length, 1, 'one notification');
    });
    const file = await screenshot(app, 'dashboard-lost.png');
    assert.ok(fs.statSync(file).size > 0);
    assert.deepEqual(await visibleScreens(app.page), ['dashboard']);
    assert.notEqual(await app.page.locator('.rail-dot').getAttribute('class'), 'rail-dot tone-ok',
      'the rail shows the lost daemon');
  });
});

describe('a fresh install', () => {
  test('shows the window with the wizard', async () => {
    const sandbox = makeSandbox('qz-e2e-boot-');
    writeSim(sandbox, { wowRoot: path.join(sandbox.appdata, 'wow') });
    const app = await startApp({ sandbox });
    try {
      await waitFor(() => windowVisible(app.page), { what: 'the window', timeoutMs: 30000 });
      assert.deepEqual(await visibleScreens(app.page), ['wizard']);
      const current = await app.page.evaluate(() => document.querySelector('#steps [aria-current]')?.dataset.step);
      assert.equal(current, 'welcome');
      assert.equal(captureStarts(sandbox), 0, 'a first run starts no capture');
      await painted(app.page);
      await screenshotDisplay(path.join(shotsDir, 'wizard.png'));
    } finally {
      await app.stop();
    }
  });
});

describe('a retired install', () => {
  test('shows the retirement screen', async () => {
    const sandbox = pairedSandbox({ retirement: 'retired' });
    const app = await startApp({ sandbox });
    try {
      await waitFor(() => windowVisible(app.page), { what: 'the window', timeoutMs: 30000 });
      assert.deepEqual(await visibleScreens(app.page), ['retirement']);
      assert.equal((await app.page.locator('#retirement p').textContent()).trim(),
        'The Zevovevor is Deprecated, Please Uninstall.');
      assert.equal(await app.page.locator('#retirement-uninstall').textContent(), 'Uninstall');
      assert.equal(captureStarts(sandbox), 0);
      await painted(app.page);
      await screenshotDisplay(path.join(shotsDir, 'retirement.png'));
    } finally {
      await app.stop();
    }
  });
});
