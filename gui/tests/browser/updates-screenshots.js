// Takes a screenshot of the Updates view in each of its states, in Chromium
// with the fake shell, at the app window's size, for looking at by eye. Not
// a test.
//
//   node gui/tests/browser/updates-screenshots.js [folder]
//
// Writes PNG files to the folder (default /tmp/qz-updates-screens).
import fs from 'node:fs';
import path from 'node:path';

import { startPageHarness } from './support/browser.js';
import { SIZE_26MB, openUpdates } from './support/updates-page.js';

const folder = process.argv[2] || '/tmp/qz-updates-screens';
fs.mkdirSync(folder, { recursive: true });

const MB = 1048576;
const OFFER = {
  version: '0.2.70',
  body: 'Faster reconnects after the guild server restarts.\nThe Updates page shows download speed.',
  date: '2026-08-12',
};
const waitForTitle = (page, title) => page.waitForFunction((t) => document.querySelector('.up-title')?.textContent === t, title);

const harness = await startPageHarness();

async function capture(name, options, steps = async () => {}) {
  const app = await openUpdates(harness, options);
  try {
    await steps(app.page);
    await app.page.clock.runFor(300); // let transitions finish
    // Entrance animations finished, as a member sees the screen a moment later.
    await app.page.screenshot({ path: path.join(folder, `${name}.png`), animations: 'disabled' });
    if (app.errors.length) console.error(name, app.errors);
  } finally {
    await app.close();
  }
}

const available = { updater: { offer: OFFER, chunks: [6.5 * MB, 6.5 * MB, 9.75 * MB, 3.25 * MB], chunkMs: 500 }, manifest: { version: '0.2.70' } };

try {
  await capture('1-up-to-date', { manifest: { version: '0.2.69' } }, (page) => waitForTitle(page, 'You’re up to date'));
  await capture('2-available', available, (page) => waitForTitle(page, 'Update available — v0.2.70'));
  await capture('3-checking', { updater: { offer: null } }, async (page) => {
    await waitForTitle(page, 'You’re up to date');
    await page.evaluate(() => __quorvaneFakeShell.setHandler('updater|check', () => new Promise(() => {})));
    await page.locator('.up-actions button').click();
    await waitForTitle(page, 'Checking for updates…');
  });
  await capture('4-downloading', available, async (page) => {
    await waitForTitle(page, 'Update available — v0.2.70');
    await page.locator('.up-actions button.primary').click();
    await page.clock.runFor(1000);
  });
  await capture('5-downloading-no-size', {
    ...available, updater: { ...available.updater, contentLength: null },
  }, async (page) => {
    await waitForTitle(page, 'Update available — v0.2.70');
    await page.locator('.up-actions button.primary').click();
    await page.clock.runFor(1000);
  });
  await capture('6-installed-restarting', available, async (page) => {
    await waitForTitle(page, 'Update available — v0.2.70');
    await page.locator('.up-actions button.primary').click();
    await page.clock.runFor(2600);
    await page.waitForFunction(() => document.querySelector('.up-stage').textContent.includes('Update installed'));
  });
  await capture('7-download-failed', {
    ...available, updater: { ...available.updater, failAfterChunks: 2, downloadError: 'update download was cut short: connection reset by peer' },
  }, async (page) => {
    await waitForTitle(page, 'Update available — v0.2.70');
    await page.locator('.up-actions button.primary').click();
    await page.clock.runFor(1600);
    await page.waitForFunction(() => !document.querySelector('.toast').hidden);
  });
  await capture('8-error', { manifest: { error: 'manifest fetch failed (503)' } }, (page) => waitForTitle(page, 'Couldn’t check for updates'));
  await capture('9-dev', { dev: true, manifest: { version: '0.2.70', notes: 'Faster reconnects.', pub_date: '2026-08-12T09:00:00Z' } },
    (page) => waitForTitle(page, 'Developer build'));
  await capture('10-unsupported', { updater: false }, (page) => waitForTitle(page, 'Updates aren’t available in this build'));
  await capture('11-changelog-expanded', { manifest: { version: '0.2.69' } }, async (page) => {
    await waitForTitle(page, 'You’re up to date');
    await page.locator('.up-toggle').click();
    await page.locator('.up-toggle').scrollIntoViewIfNeeded();
  });
  await capture('12-narrow-available', { ...available, viewport: { width: 520, height: 620 } },
    (page) => waitForTitle(page, 'Update available — v0.2.70'));
  console.log(`screenshots in ${folder} (26 MB = ${SIZE_26MB} bytes)`);
} finally {
  await harness.close();
}
