// The Updates view in each of its states, for judging by eye. Not a test.
// The real host with the release pair installed and served shows up to date,
// checking (a server that takes the connection and never answers), the
// failed check (that server hanging up), an available update, the
// download with its progress and the installed update about to restart; a developer build with a known latest version
// and a build without the updater cannot be had from the real host here, so
// those two come from the page in Chromium with the fake shell. Run under a
// virtual display and a private session bus, with QZ_BUILD_DIR naming the
// build, as root (the test server's CA goes into the trust store), and
// through the end-to-end lock since it runs the simulated daemon:
//
//   flock -o /tmp/quorvane-e2e.lock xvfb-run -a -s "-screen 0 1280x1024x24" \
//     dbus-run-session -- node gui/tests/e2e/update-screenshots.js [folder]
//
// Writes PNG files to the folder (default /tmp/qz-update-screens), which
// should lie outside the repository.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

import { startApp, waitFor } from './support/host-app.js';
import { screenshotDisplay, startWindowManager } from './support/window-manager.js';
import { showView } from './settled-install.js';
import { press, until } from './repair-run.js';
import { NEW, OLD, exitOf, installOlder, serverSettled, startUpdateServer, updateRunUnavailable } from './update-run.js';
import { startPageHarness } from '../browser/support/browser.js';
import { openUpdates } from '../browser/support/updates-page.js';

const unavailable = updateRunUnavailable();
if (unavailable) throw new Error(`cannot run updates here: ${unavailable}`);

const folder = path.resolve(process.argv[2] || '/tmp/qz-update-screens');
fs.mkdirSync(folder, { recursive: true });
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const title = (page, text, timeoutMs = 60000) => until(page,
  (t) => document.querySelector('.view-updates .up-title')?.textContent === t, text, `"${text}"`, timeoutMs);
const shot = async (name) => {
  await pause(700);
  await screenshotDisplay(path.join(folder, `${name}.png`));
};

/** A listener on `port` that takes connections and never answers; `hangUp()` resets them and closes. */
async function silentServer(port) {
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('error', () => {});
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    async hangUp() {
      for (const socket of sockets) socket.resetAndDestroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

const wm = await startWindowManager();
let updates = await startUpdateServer({ limitRate: '40k' });
const install = installOlder(updates.pair);
updates.serve(OLD);
const app = await startApp({ sandbox: install.sandbox, binary: install.launcher, env: install.env });
try {
  const { page } = app;
  await serverSettled(updates.server);
  await app.trayItem.activate();
  await waitFor(() => page.evaluate(() => globalThis.quorvaneShell.window.isVisible()), { what: 'the window' });
  await pause(1500);
  await showView(page, 'updates', '.view-updates');
  await title(page, 'You’re up to date');
  await shot('1-up-to-date');

  const port = updates.pair.port;
  await updates.stop();
  const silent = await silentServer(port);
  await press(page, '.view-updates .up-actions', 'Check again');
  await title(page, 'Checking for updates…');
  await shot('2-checking');
  await silent.hangUp();
  await title(page, 'Couldn’t check for updates');
  await shot('3-error');

  updates = await startUpdateServer({ limitRate: '40k' });
  updates.serve(NEW);
  await press(page, '.view-updates .up-actions', 'Try again');
  await title(page, `Update available — v${NEW}`);
  await shot('4-available');

  await press(page, '.view-updates .up-actions', 'Update now');
  await until(page, () => /Downloading… ([4-9]\d)%/.test(document.querySelector('.view-updates .up-stage').textContent),
    null, 'the download under way', 60000);
  await shot('5-downloading');
  // The program leaves as soon as its installer runs: no pause here.
  await until(page, () => document.querySelector('.view-updates .up-stage').textContent.includes('Installing'),
    null, 'the install', 60000);
  await screenshotDisplay(path.join(folder, '6-installing.png'));
  await exitOf(app, 60000);
} finally {
  await app.stop();
  await updates.stop();
  await wm.stop();
}

// What the real host cannot show here, from the page in Chromium.
const harness = await startPageHarness();
try {
  for (const [name, options, expected] of [
    ['7-dev', { dev: true, manifest: { version: '0.2.70', notes: 'Faster reconnects.', pub_date: '2026-08-12T09:00:00Z' } }, 'Developer build'],
    ['8-unsupported', { updater: false }, 'Updates aren’t available in this build'],
  ]) {
    const fake = await openUpdates(harness, options);
    try {
      await fake.page.waitForFunction((t) => document.querySelector('.up-title')?.textContent === t, expected);
      await fake.page.clock.runFor(300);
      await fake.page.screenshot({ path: path.join(folder, `${name}.png`), animations: 'disabled' });
    } finally {
      await fake.close();
    }
  }
} finally {
  await harness.close();
}
console.log(`Updates view screenshots in ${folder}`);
