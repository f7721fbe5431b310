// The gallery's Updates sections. `hostUpdates` drives the real host with
// the release pair installed and served: up to date, checking (a server that
// takes the connection and never answers), the failed check (that server
// hanging up), an available update, the download with its progress and the
// installed update about to restart. It needs what the update tests need
// (root, for the test server's CA in the trust store). `pageUpdates` draws
// what the real host cannot show here (a developer build, a build without
// the updater, a download with no size or cut short, the narrow window) from
// the page in Chromium with the scripted daemon and the fake updater.
import net from 'node:net';
import path from 'node:path';

import { startApp, waitFor } from './support/host-app.js';
import { screenshotDisplay } from './support/window-manager.js';
import { showView } from './settled-install.js';
import { press, until } from './repair-run.js';
import { NEW, OLD, exitOf, installOlder, serverSettled, startUpdateServer, updateRunUnavailable } from './update-run.js';
import { startPageHarness } from '../browser/support/browser.js';
import { openUpdates } from '../browser/support/updates-page.js';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const title = (page, text, timeoutMs = 60000) => until(page,
  (t) => document.querySelector('.view-updates .up-title')?.textContent === t, text, `"${text}"`, timeoutMs);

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

/** The real host's Updates view; `shoot(app, name)` draws the window. */
export async function hostUpdates(folder, shoot) {
  const unavailable = updateRunUnavailable();
  if (unavailable) throw new Error(`cannot run updates here: ${unavailable}`);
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
    await shoot(app, 'updates-1-up-to-date');

    const port = updates.pair.port;
    await updates.stop();
    const silent = await silentServer(port);
    await press(page, '.view-updates .up-actions', 'Check again');
    await title(page, 'Checking for updates…');
    await shoot(app, 'updates-2-checking');
    await silent.hangUp();
    await title(page, 'Couldn’t check for updates');
    await shoot(app, 'updates-3-error');

    updates = await startUpdateServer({ limitRate: '40k' });
    updates.serve(NEW);
    await press(page, '.view-updates .up-actions', 'Try again');
    await title(page, `Update available — v${NEW}`);
    await shoot(app, 'updates-4-available');

    await press(page, '.view-updates .up-actions', 'Update now');
    await until(page, () => /Downloading… ([4-9]\d)%/.test(document.querySelector('.view-updates .up-stage').textContent),
      null, 'the download under way', 60000);
    await shoot(app, 'updates-5-downloading');
    // The program leaves as soon as its installer runs: the whole display, at once.
    await until(page, () => document.querySelector('.view-updates .up-stage').textContent.includes('Installing'),
      null, 'the install', 60000);
    await screenshotDisplay(path.join(folder, 'updates-6-installing.png'));
    console.log('updates-6-installing');
    await exitOf(app, 60000);
  } finally {
    await app.stop();
    await updates.stop();
  }
}

const MB = 1048576;
const OFFER = {
  version: '0.2.70',
  body: 'Faster reconnects after the guild server restarts.\nThe Updates page shows download speed.',
  date: '2026-08-12',
};
const AVAILABLE = {
  updater: { offer: OFFER, chunks: [6.5 * MB, 6.5 * MB, 9.75 * MB, 3.25 * MB], chunkMs: 500 },
  manifest: { version: '0.2.70' },
};
const pageTitle = (page, text) => page.waitForFunction((t) => document.querySelector('.up-title')?.textContent === t, text);
const startDownload = (ms) => async (page) => {
  await pageTitle(page, 'Update available — v0.2.70');
  await page.locator('.up-actions button.primary').click();
  await page.clock.runFor(ms);
};

// [name, openUpdates options, steps before the picture]
const PAGE_STATES = [
  ['downloading-no-size', { ...AVAILABLE, updater: { ...AVAILABLE.updater, contentLength: null } }, startDownload(1000)],
  ['installed-restarting', AVAILABLE, async (page) => {
    await startDownload(2600)(page);
    await page.waitForFunction(() => document.querySelector('.up-stage').textContent.includes('Update installed'));
  }],
  ['download-failed', {
    ...AVAILABLE,
    updater: { ...AVAILABLE.updater, failAfterChunks: 2, downloadError: 'update download was cut short: connection reset by peer' },
  }, async (page) => {
    await startDownload(1600)(page);
    await page.waitForFunction(() => !document.querySelector('.toast').hidden);
  }],
  ['dev', { dev: true, manifest: { version: '0.2.70', notes: 'Faster reconnects.', pub_date: '2026-08-12T09:00:00Z' } },
    (page) => pageTitle(page, 'Developer build')],
  ['unsupported', { updater: false }, (page) => pageTitle(page, 'Updates aren’t available in this build')],
  ['changelog-expanded', { manifest: { version: '0.2.69' } }, async (page) => {
    await pageTitle(page, 'You’re up to date');
    await page.locator('.up-toggle').click();
    await page.locator('.up-toggle').scrollIntoViewIfNeeded();
  }],
  ['narrow-available', { ...AVAILABLE, viewport: { width: 520, height: 620 } },
    (page) => pageTitle(page, 'Update available — v0.2.70')],
];

/** The Updates view's other states, from the page in Chromium at the window's size. */
export async function pageUpdates(folder) {
  const harness = await startPageHarness();
  try {
    for (const [index, [state, options, steps]] of PAGE_STATES.entries()) {
      const name = `updates-page-${index + 1}-${state}`;
      const app = await openUpdates(harness, options);
      try {
        await steps(app.page);
        await app.page.clock.runFor(300);  // entrance animations done, as a member sees it a moment later
        await app.page.screenshot({ path: path.join(folder, `${name}.png`), animations: 'disabled' });
        if (app.errors.length) throw new Error(`${name}: ${app.errors.join('; ')}`);
        console.log(name);
      } finally {
        await app.close();
      }
    }
  } finally {
    await harness.close();
  }
}
