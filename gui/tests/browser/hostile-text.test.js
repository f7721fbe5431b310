// Text from files, the daemon and the network is shown as text on every
// screen: markup and script planted in each such field (status fields,
// account paths, profile and module names, daemon errors, config values,
// release notes) never parses into an element and never runs, while the
// planted text itself does reach the screen.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { BLANK_PATH } from './support/static-server.js';
import { fail, scriptedDaemonShell } from './support/scripted-daemon.js';
import { openWizard } from './support/wizard-mount.js';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

const T0 = Date.UTC(2026, 7, 12, 18, 0, 0);
const NOW = Math.floor(T0 / 1000);

/** Markup and script that mark their field if they ever parse or run. */
const planted = (field) =>
  `<img src=x onerror="globalThis.__pwned.push('${field}')"><b data-planted="${field}">${field}</b><script>globalThis.__pwned.push('${field}')</script>`;

const account = (field, flavour = '_anniversary_', file = 'Quorvane.lua') =>
  `C:\\WoW\\${flavour}\\WTF\\Account\\${planted(field)}\\SavedVariables\\${file}`;

const CONFIG = {
  paired: true,
  savedVariablesPath: account('config-account-path'),
  endpoint: planted('config-endpoint'),
  channel: planted('config-channel'),
  modules: { [planted('config-module-key')]: true },
  profiles: {
    classic_era: { savedVariablesPath: account('config-era-path', '_classic_era_', 'QuorvaneEra.lua'), paired: true },
  },
};

const STATUS = {
  daemonVersion: planted('status-daemon-version'),
  addonVersion: planted('status-addon-version'),
  updatedAt: NOW,
  connected: true,
  lastSyncAt: NOW - 30,
  lastError: planted('status-last-error'),
  eventsSyncedTotal: 3,
  healthState: 'degraded',
  modules: { [planted('status-module-name')]: { enabled: true, healthy: false, lastError: { message: planted('status-module-error') } } },
  profiles: {
    anniversary: { connected: true, accounts: { [planted('status-account-key')]: { connected: false, lastError: planted('status-account-error') } } },
    classic_era: { connected: false, lastError: planted('status-era-error'), accounts: {} },
  },
};

const MANIFEST = { profiles: [
  { id: 'anniversary', label: planted('manifest-label') },
  { id: 'classic_era', label: planted('manifest-era-label') },
] };

const ADDONS = [
  { id: 'core', kind: 'core', name: planted('addon-core-name'), installed: true, installedVersion: planted('addon-core-version') },
  { id: 'x_mod', kind: 'module', name: planted('addon-name'), desc: planted('addon-desc'), folder: planted('addon-folder'),
    selected: true, installed: true, installedVersion: planted('addon-version') },
];

const OFFER = { version: '0.2.70', body: planted('release-notes'), date: '2026-08-12' };

// Fields that must show on some screen, as their planted text (every field
// is checked for parsing and running, shown or not).
const SHOWN = [
  'status-daemon-version', 'config-endpoint', 'config-account-path', 'addon-name', 'addon-desc',
  'release-notes', 'daemon-install-error', 'open-folder-error',
];

async function openHostileDashboard() {
  const app = await harness.openPage({
    // Every daemon run this test does not name prints {"ok":true}.
    shell: scriptedDaemonShell({
      config: CONFIG,
      status: STATUS,
      devBuild: false,
      runs: {
        'profile-manifest': MANIFEST,
        'addon-status': `[info] reading add-ons\n${JSON.stringify(ADDONS)}`,
        'install-addons': { ok: false, error: planted('daemon-install-error') },
        'list-modules': ADDONS,
      },
      calls: {
        open_folder: fail(planted('open-folder-error')),
        fetch_latest_manifest: JSON.stringify({ version: '0.2.70', notes: planted('manifest-notes') }),
      },
      logs: `${planted('log-line')}\n`,
    }, { updater: { offer: OFFER } }),
    path: BLANK_PATH,
    clock: { time: T0 },
  });
  await app.page.evaluate(async () => {
    globalThis.__pwned = [];
    // Every text ever put on the page, so a line replaced a moment later (a
    // toast, a reconcile line redrawn) still counts as shown.
    globalThis.__shown = [];
    new MutationObserver((records) => {
      for (const r of records) {
        for (const n of r.addedNodes) globalThis.__shown.push(n.textContent);
        if (r.type === 'characterData') globalThis.__shown.push(r.target.data);
      }
    }).observe(document.body, { childList: true, characterData: true, subtree: true });
    const link = document.head.appendChild(document.createElement('link'));
    link.rel = 'stylesheet';
    link.href = '/styles.css';
    await new Promise((resolve) => { link.onload = resolve; link.onerror = resolve; });
    location.hash = '#/status';
    const { mountDashboard } = await import('/lib/dashboard/dashboard.js');
    window.__dash = mountDashboard(document.body.appendChild(document.createElement('div')), {});
  });
  await app.page.clock.runFor(10);
  return app;
}

// The route changes on the hash's own event, a task after it is set.
const showRoute = async (page, route) => {
  await page.evaluate((r) => { location.hash = `#/${r}`; }, route);
  await page.waitForSelector(`.view-${route}`, { state: 'attached' });
};

const clickButton = (page, label) => page.evaluate((l) => {
  [...document.querySelectorAll('#step-actions button')].find((b) => b.textContent === l).click();
}, label);

/** What planted markup did on the page so far: parsed elements and runs. */
const leaks = (page) => page.evaluate(() => ({
  parsed: [...document.querySelectorAll('[data-planted], img[src="x"], body script')].map((n) => n.dataset.planted || n.outerHTML.slice(0, 60)),
  ran: [...globalThis.__pwned],
}));

describe('planted markup in every outside text', () => {
  test('no screen parses or runs it, and the texts are shown as they are', async () => {
    const app = await openHostileDashboard();
    const { page } = app;
    const seen = new Set();
    const collect = async () => {
      const text = await page.evaluate(() => `${globalThis.__shown.join('\n')}\n${document.body.textContent}`);
      for (const m of text.matchAll(/<b data-planted="([^"]+)">/g)) seen.add(m[1]);
    };
    try {
      for (const route of ['status', 'modules', 'settings', 'updates', 'about', 'status']) {
        await showRoute(page, route);
        await page.clock.runFor(6000);  // a poll, and whatever the view reads at mount
        await collect();
        assert.deepEqual(await leaks(page), { parsed: [], ran: [] }, `on ${route}`);
      }
      // Daemon and host errors shown by actions: an install that fails, a
      // folder that cannot be opened.
      await showRoute(page, 'modules');
      await page.clock.runFor(3000);
      await page.evaluate(() => document.querySelector('.mod-row[data-id="x_mod"] .switch input')?.click());
      await page.clock.runFor(3000);

      await collect();
      await showRoute(page, 'settings');
      await page.clock.runFor(3000);
      await page.evaluate(() => [...document.querySelectorAll('.srow button')].find((b) => b.textContent === 'Open')?.click());
      await page.clock.runFor(500);
      await collect();
      assert.deepEqual(await leaks(page), { parsed: [], ran: [] }, 'after the actions');

      // The Era tab, whose labels and errors come from the daemon.
      await page.evaluate(() => [...document.querySelectorAll('.tab, [role="tab"]')].at(-1)?.click());
      await page.clock.runFor(6000);
      await collect();
      assert.deepEqual(await leaks(page), { parsed: [], ran: [] }, 'on the Era tab');

      const missing = SHOWN.filter((field) => !seen.has(field));
      assert.deepEqual(missing, [], 'planted fields that no screen showed as text');
    } finally {
      await app.close();
    }
  });

  test('the first-run wizard shows planted account names as text', async () => {
    const handle = await openWizard(harness, {
      detect: { '': { entries: [
        { path: account('wizard-account'), fresh: false },
        { path: account('wizard-fresh-account'), fresh: true },
      ] } },
    });
    const { page } = handle;
    try {
      await page.evaluate(() => { globalThis.__pwned = []; });
      await clickButton(page, "Let's go");
      await clickButton(page, 'Detect WoW');
      await page.waitForFunction(() => document.querySelectorAll('#step-panel li').length === 2);
      const items = await page.$$eval('#step-panel li', (lis) => lis.map((li) => li.textContent));
      assert.ok(items[0].includes('<b data-planted="wizard-account">'), items[0]);
      assert.deepEqual(await leaks(page), { parsed: [], ran: [] });
    } finally {
      await handle.close();
    }
  });
});
