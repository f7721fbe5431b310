// The page's update flows in the real host with the shared release pair:
// the older release, installed on a linked and healthy install, updates
// itself silently at boot and the newer one verifies its own relaunch (a
// daemon that comes back with the new version clears the record; one that
// keeps reporting the old version lights the tray and posts the recovery
// notification), and the Updates view's "Update now" shows its stages.
// None of the silent steps ever shows the window.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { freePort, startApp, waitFor } from './support/host-app.js';
import { startWindowManager } from './support/window-manager.js';
import { recordToasts, showView, toastMatching } from './settled-install.js';
import { startSilentListener, startStallingServer } from './support/stalling-server.js';
import { press, until } from './repair-run.js';
import {
  NEW, OLD, exitOf, installOlder, pageOfNextProcess, pendingRecord, serverSettled, startUpdateServer, trayItemNumber,
  updateRunUnavailable, watchWindows,
} from './update-run.js';

const skip = updateRunUnavailable();
const PRODUCT = 'Quorvane Zevovevor';
const ATTENTION = `${PRODUCT} \u2014 connection lost`;

describe('updating an installed release from the page', { skip: skip || false }, () => {
  let wm;
  let updates;
  let stalled;
  const running = []; // { app, next, windows } to stop at the end

  before(async () => {
    wm = await startWindowManager();
    // An installer download that stops after 64 KiB and never ends.
    stalled = await startStallingServer({ promised: 400000, sent: 64 * 1024 });
    updates = await startUpdateServer({ proxied: { '/update/stalled.run': stalled.port } });
  });

  after(async () => {
    for (const { app, next, windows } of running) {
      await windows?.stop();
      await next?.browser?.close().catch(() => {});
      await app.stop();
    }
    await updates?.stop();
    await stalled?.stop();
    await wm?.stop();
  });

  /**
   * Installs the older release, offers the newer one and starts the older:
   * it boots hidden, finds the update at once and installs it silently; the
   * installer ends it and starts the newer release. Answers the app, the
   * newer process's page and tray item, and the windows seen until then.
   */
  async function silentUpdate(env = {}) {
    const install = installOlder(updates.pair, { env });
    updates.serve(NEW);
    const windows = watchWindows();
    const debugPort = await freePort();
    const app = await startApp({
      sandbox: install.sandbox,
      binary: install.launcher,
      withPage: false,
      env: { ...install.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}` },
    });
    const run = { app, next: null, windows };
    running.push(run);
    const exited = await exitOf(app);
    assert.deepEqual(exited, { code: 0, signal: null }, 'the older release leaves once its installer runs');
    run.next = await pageOfNextProcess(debugPort);
    const { page } = run.next;
    assert.equal(await page.evaluate(() => globalThis.quorvaneShell.app.getVersion()), NEW);
    const tray = await trayItemNumber(app, 1);
    return { install, app, page, tray, windows };
  }

  const statusOf = (install) => JSON.parse(fs.readFileSync(path.join(install.sandbox.dataFolder, 'status.json'), 'utf8'));

  test('a silent update installs, restarts hidden, verifies the new daemon and clears the record', async () => {
    const { install, app, page, tray, windows } = await silentUpdate();
    // Verified: the record is gone once the new daemon reported the new
    // version with every Classic Era account connected.
    await waitFor(async () => (await pendingRecord(page)) === null, { timeoutMs: 90000, what: 'the record to clear' });
    const status = statusOf(install);
    assert.equal(status.daemonVersion, NEW);
    assert.equal(status.profiles.classic_era.connected, true);
    assert.ok(Object.values(status.profiles.classic_era.accounts).every((a) => a.connected === true), 'every Classic Era account connected');
    assert.equal((await tray.toolTip()).title, PRODUCT, 'no tray attention');
    assert.deepEqual(app.notifications.received, [], 'nothing was posted');
    assert.equal(await page.evaluate(() => globalThis.quorvaneShell.window.isVisible()), false);
    assert.equal(await page.evaluate(() => globalThis.quorvaneShell.window.isFocused()), false);
    assert.deepEqual(await windows.stop(), [], 'no window was ever shown');
  });

  test('a new daemon that keeps reporting the old version lights the tray and posts the notification, hidden', async () => {
    // The newer release's daemon reports the older version.
    const { install, app, page, tray, windows } = await silentUpdate({ QZ_SIM_DAEMON_VERSION: OLD });
    // The verification waits about a minute for the new version.
    const note = await waitFor(() => app.notifications.received[0], { timeoutMs: 120000, what: 'the recovery notification' });
    assert.deepEqual(
      { summary: note.summary, body: note.body },
      { summary: PRODUCT, body: `Update ${NEW} installed, but the Zevovevor did not reconnect - click the tray icon when you are out of danger.` },
    );
    await waitFor(async () => (await tray.toolTip()).title === ATTENTION, { what: 'the tray attention' });
    assert.equal(statusOf(install).daemonVersion, OLD);
    assert.equal(await pendingRecord(page), NEW, 'the record stays for the next launch to verify');
    assert.equal(app.notifications.received.length, 1);
    assert.equal(await page.evaluate(() => globalThis.quorvaneShell.window.isVisible()), false);
    assert.equal(await page.evaluate(() => globalThis.quorvaneShell.window.isFocused()), false);
    assert.deepEqual(await windows.stop(), [], 'no window was ever shown');
  });

  test('Update now in the Updates view shows the download with its bytes, then the new version starts', async () => {
    const install = installOlder(updates.pair);
    // Nothing newer while the boot's own silent update looks.
    updates.serve(OLD);
    const app = await startApp({ sandbox: install.sandbox, binary: install.launcher, env: install.env });
    const run = { app, next: null };
    running.push(run);
    await serverSettled(updates.server);
    updates.serve(NEW);

    await app.trayItem.activate();
    await waitFor(() => app.page.evaluate(() => globalThis.quorvaneShell.window.isVisible()), { what: 'the window' });
    await showView(app.page, 'updates', '.view-updates');
    await until(app.page, () => document.querySelector('.view-updates .up-title')?.textContent, null, 'a title');
    await until(app.page, (v) => document.querySelector('.view-updates .up-title').textContent === `Update available — v${v}`,
      NEW, 'the update offered', 60000);
    assert.equal(await app.page.evaluate(() => document.querySelector('.view-updates .up-facts').textContent),
      `Installed v${OLD} · Latest v${NEW}`);

    // Every frame of the progress region, as the page draws it.
    const frames = [];
    app.page.on('console', (message) => {
      const text = message.text();
      if (text.startsWith('qz-progress ')) frames.push(JSON.parse(text.slice('qz-progress '.length)));
    });
    await app.page.evaluate(() => {
      const region = document.querySelector('.view-updates .up-progress');
      let last = '';
      const report = () => {
        const frame = {
          hidden: region.hidden,
          stage: region.querySelector('.up-stage').textContent,
          bytes: region.querySelector('.up-bytes').hidden ? null : region.querySelector('.up-bytes').textContent,
          now: region.querySelector('.up-bar').getAttribute('aria-valuenow'),
        };
        const text = JSON.stringify(frame);
        if (text !== last) console.log(`qz-progress ${text}`);
        last = text;
      };
      new MutationObserver(report).observe(region, { subtree: true, childList: true, characterData: true, attributes: true });
    });
    await press(app.page, '.view-updates .up-actions', 'Update now');
    const exited = await exitOf(app);
    assert.deepEqual(exited, { code: 0, signal: null });

    // The install step ends the program as soon as the installer runs, so
    // the page's last frames may not reach this side before the process is
    // gone: the frames that did must be the download's, growing, then the
    // install's stages in order.
    const stages = frames.filter((f) => !f.hidden).map((f) => f.stage.trim());
    const downloads = frames.filter((f) => /^Downloading… \d+%$/.test(f.stage));
    const percents = downloads.map((f) => Number(/(\d+)%/.exec(f.stage)[1]));
    const total = `${(fs.statSync(updates.pair.releases[NEW].installer).size / 1048576).toFixed(1)} MB`;
    assert.ok(downloads.length >= 3, `several progress frames: ${JSON.stringify(frames)}`);
    assert.deepEqual(percents, [...percents].sort((a, b) => a - b), 'the percentage only grows');
    for (const f of downloads) {
      assert.match(f.bytes, /^\d+\.\d MB \/ \d+\.\d MB( · (\d+\.\d|< 0\.1) MB\/s)?$/);
      assert.ok(f.bytes.includes(` / ${total}`), `the installer's whole size: ${f.bytes}`);
    }
    assert.ok(downloads.some((f) => / · (\d+\.\d|< 0\.1) MB\/s$/.test(f.bytes)), 'a download rate is shown');
    // After the download: the install's stages in their order, as far as
    // the page got before the program ended.
    const after = stages.slice(stages.findLastIndex((s) => s.startsWith('Downloading…')) + 1);
    const installStages = ['Installing…', 'Restarting…', 'Update installed — restarting…'];
    assert.deepEqual(after, installStages.slice(0, after.length), `the install's stages after the download: ${JSON.stringify(stages)}`);

    // The new version starts, hidden like every start of a set-up install,
    // and verifies its relaunch.
    run.next = await pageOfNextProcess(app.debugPort);
    assert.equal(await run.next.page.evaluate(() => globalThis.quorvaneShell.app.getVersion()), NEW);
    await waitFor(async () => (await pendingRecord(run.next.page)) === null, { timeoutMs: 90000, what: 'the record to clear' });
    assert.equal(await run.next.page.evaluate(() => globalThis.quorvaneShell.window.isVisible()), false);
  });

  test('a server that never answers and a download that stalls end in their errors, and the next check and update work', async () => {
    const install = installOlder(updates.pair);
    updates.serve(OLD);
    const app = await startApp({ sandbox: install.sandbox, binary: install.launcher, env: install.env });
    const run = { app, next: null };
    running.push(run);
    const { page } = app;
    const title = (text, timeoutMs = 60000) => until(page,
      (t) => document.querySelector('.view-updates .up-title')?.textContent === t, text, `"${text}"`, timeoutMs);
    const subtitle = () => page.evaluate(() => document.querySelector('.view-updates .up-subtitle')?.textContent ?? null);
    const details = () => page.evaluate(() => {
      const line = document.querySelector('.view-updates .up-details');
      return line && !line.hidden ? line.textContent : null;
    });
    await serverSettled(updates.server);
    await app.trayItem.activate();
    await waitFor(() => page.evaluate(() => globalThis.quorvaneShell.window.isVisible()), { what: 'the window' });
    await showView(page, 'updates', '.view-updates');
    await title('You’re up to date');

    // The update server takes the connection and never says a word.
    await updates.whileServerDown(async () => {
      const silent = await startSilentListener(updates.pair.port);
      try {
        await press(page, '.view-updates .up-actions', 'Check again');
        await title('Checking for updates…');
        await title('Couldn’t check for updates', 45000);
        assert.equal(await subtitle(), 'Couldn’t reach the update server. Check your connection and try again.');
        assert.equal(await details(), 'Details: manifest request failed: no connection to the update server within 15 s');
      } finally {
        await silent.stop();
      }
    });

    // Back, offering the newer release from a server that stalls after 64 KiB.
    const manifest = structuredClone(updates.pair.releases[NEW].manifest);
    manifest.platforms['linux-x86_64'].url = updates.server.url('/update/stalled.run');
    updates.serveManifest(manifest);
    await press(page, '.view-updates .up-actions', 'Try again');
    await title(`Update available — v${NEW}`);
    await recordToasts(page);
    await press(page, '.view-updates .up-actions', 'Update now');
    const failed = await toastMatching(page, /^Update failed:/, { timeoutMs: 60000 });
    assert.equal(failed, 'Update failed: The download stopped part way. Check your connection and try again.');
    assert.equal(await details(), 'Details: update download stalled: less than 1024 bytes a second for 30 s');
    assert.ok(stalled.connections() >= 1, 'the download reached the stalling server');
    assert.equal(await pendingRecord(page), null, 'no record for an update that never came');
    assert.equal(app.host.child.exitCode, null);

    // The one-update turn was given back: the honest release, seen by the
    // view's next check, installs.
    updates.serve(NEW);
    const manifestReads = () => updates.server.requests().filter((r) => r === '/update/latest.json').length;
    const readsBefore = manifestReads();
    await showView(page, 'status', '.view-status');
    await showView(page, 'updates', '.view-updates');
    await waitFor(() => manifestReads() > readsBefore, { what: "the view's check to ask the updater" });
    await title(`Update available — v${NEW}`);
    await press(page, '.view-updates .up-actions', 'Update now');
    assert.deepEqual(await exitOf(app), { code: 0, signal: null });
    // The installer is done once the new version answers.
    run.next = await pageOfNextProcess(app.debugPort);
    assert.equal(await run.next.page.evaluate(() => globalThis.quorvaneShell.app.getVersion()), NEW);
  });
});
