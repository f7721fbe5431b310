// Focus after the dashboard's actions, with real key presses: each action
// is reached by Tab and pressed, and afterwards focus is on the control
// that was used (or its redrawn twin) or, when that control is gone, on the
// new content's heading, which the dashboard's live region announces.
// Focus is never left on the page body.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { PAIRED_CONFIG, healthyStatus, installedDaemon, later, scriptedDaemonShell } from './support/scripted-daemon.js';

const T0 = Date.UTC(2026, 0, 10, 20, 0, 0);
const MANIFEST = { profiles: [{ id: 'anniversary', displayName: 'Anniversary (TBC)' }, { id: 'classic_era', displayName: 'Classic Era' }] };
const ERA_PATH = 'C:\\WoW\\_classic_era_\\WTF\\Account\\MAIN\\SavedVariables\\QuorvaneEra.lua';
const ADDONS = [
  { kind: 'core', id: 'core', name: 'Quorvane', installed: true },
  { kind: 'module', id: 'crafting', name: 'Crafting', folder: 'Q_Crafting', desc: 'Shares your professions.', channel: 'stable', distribution: 'zevovevor', bundled: true, installed: true, installedVersion: '1.4.0', selected: true },
];
// A "Save as…" dialog the member cancels and the Desktop save, each after a
// moment, as a real dialog and a real write take.
const SLOW_SAVES = {
  save_diagnostics_via_dialog: later(200, null),
  save_diagnostics_to_desktop: later(200, '/home/m/Desktop/quorvane-diagnostics.txt'),
};

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

async function openDashboard({ status = healthyStatus(T0), config = PAIRED_CONFIG, sim = {}, shell = {} } = {}) {
  const { runs = {}, calls = {}, ...fields } = sim;
  const app = await harness.openPage({
    shell: scriptedDaemonShell(installedDaemon({
      config, status, manifest: MANIFEST, runs, calls: { ...SLOW_SAVES, ...calls }, ...fields,
    }), shell),
    clock: { time: T0 },
  });
  await app.page.clock.runFor(10);
  await app.page.waitForSelector('#dashboard .shell');
  await app.page.clock.resume();
  return app;
}

const nameOf = (tag) => {
  const el = document.activeElement;
  if (!el || el === document.body || (tag && el.tagName.toLowerCase() !== tag)) return null;
  return (el.getAttribute('aria-label') || el.textContent).trim();
};

/** Tabs forward from where focus is until the control named `name` (a `tag`, when given) has it. */
async function tabTo(page, name, tag = null) {
  for (let tries = 0; tries < 60; tries += 1) {
    await page.keyboard.press('Tab');
    if ((await page.evaluate(nameOf, tag)) === name) return;
  }
  throw new Error(`Tab never reached "${name}"`);
}

// The engine moves focus off a control disabled by its action at its next
// frame, and the page's focus guard answers that: two frames let both land.
const nextFrames = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
}));

/** Where focus is, whether it is the element marked before the action, and what the live region said. */
const focusState = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return {
    onBody: !el || el === document.body || !el.isConnected,
    tag: el?.tagName.toLowerCase(),
    name: el && el !== document.body ? (el.getAttribute('aria-label') || el.textContent).trim() : null,
    same: el?.dataset.used === 'yes',
    announced: document.querySelector('.pane > [aria-live].sr-only')?.textContent ?? null,
  };
});

const route = async (page, id) => {
  await page.evaluate((r) => { location.hash = `#/${r}`; }, id);
  await page.waitForSelector(`.pane-body .view-${id}`);
};

// Each action: where it is, how it is set up, the control pressed and the
// key, what marks it done, and where focus must be then: on a control (the
// same one, or the control drawn afresh in its place) or on a heading,
// announced.
const ACTIONS = [
  {
    name: 'a rail item',
    open: (page) => route(page, 'status'),
    control: 'Modules',
    done: (page) => page.waitForSelector('.pane-body .view-modules'),
    expect: { tag: 'button', name: 'Modules', same: true },
  },
  {
    name: 'a module switch (the list is drawn afresh after the install)',
    sim: { runs: { 'addon-status': ADDONS, 'install-addons': later(100, { installed: [], removed: [] }) } },
    open: async (page) => { await route(page, 'modules'); await page.waitForSelector('.mod-row input'); },
    control: 'Crafting',
    tag: 'input',
    key: 'Space',
    done: (page) => page.waitForFunction(() => /^(?!Module settings).*[^…]$/.test(document.querySelector('.mod-reconcile').textContent)),
    expect: { tag: 'input', name: 'Crafting', same: false },
  },
  {
    name: '"Show more" under the release history',
    open: async (page) => { await route(page, 'updates'); await page.waitForSelector('.up-toggle'); },
    control: 'Show more',
    done: (page) => page.waitForFunction(() => document.querySelector('.up-toggle')?.textContent === 'Show less'),
    expect: { tag: 'button', name: 'Show less', same: false },
  },
  {
    name: 'the update check (its button is drawn again for each state)',
    sim: { devBuild: false, calls: { fetch_latest_manifest: later(200, '{"version":"0.2.69"}') } },
    shell: { updater: { offer: null } },
    status: healthyStatus(T0, { daemonVersion: '0.2.69' }),
    open: async (page) => { await route(page, 'updates'); await page.waitForSelector('.up-actions button'); },
    control: async (page) => page.evaluate(() => document.querySelector('.up-actions button').textContent),
    // The forced check (past the boot's cached one) has answered and its
    // state is drawn, with the button drawn afresh.
    done: (page) => page.waitForFunction(() => document.querySelector('.up-title')?.textContent === 'You’re up to date'
      && document.querySelector('.up-actions button')?.dataset.used !== 'yes'
      && globalThis.__quorvaneFakeShell.callsTo('fetch_latest_manifest').length >= 2),
    expect: { tag: 'button', same: false },
  },
  {
    name: 'Reconnect (disabled while it works)',
    status: healthyStatus(T0, { connected: false }),
    open: (page) => page.waitForSelector('.connect-panel [data-action="reconnect"]'),
    control: 'Reconnect',
    done: (page) => page.waitForFunction(() => document.querySelector('[data-action="reconnect"]').textContent === 'Reconnect'
      && !document.querySelector('[data-action="reconnect"]').disabled, null, { timeout: 6000 }),
    expect: { tag: 'button', name: 'Reconnect', same: true },
  },
  {
    name: 'a cancelled "Save as…"',
    open: async (page) => { await route(page, 'settings'); await page.waitForSelector('.view-settings .sec.danger'); },
    control: 'Save as…',
    // The dialog was asked and answered (cancelled): the button is usable again.
    done: (page) => page.waitForFunction(() => globalThis.__quorvaneFakeShell.callsTo('save_diagnostics_via_dialog').length === 1
      && [...document.querySelectorAll('.view-settings button')].find((b) => b.textContent === 'Save as…')?.disabled === false),
    expect: { tag: 'button', name: 'Save as…', same: true },
  },
  {
    name: 'the Desktop save in Settings',
    open: async (page) => { await route(page, 'settings'); await page.waitForSelector('.view-settings .sec.danger'); },
    control: 'To Desktop',
    done: (page) => page.waitForFunction(() => !document.querySelector('.toast').hidden),
    expect: { tag: 'button', name: 'To Desktop', same: true },
  },
  {
    name: 'Reinstall all (replaced by its note)',
    open: async (page) => { await route(page, 'settings'); await page.waitForSelector('.view-settings .sec.danger'); },
    control: 'Reinstall all',
    done: (page) => page.waitForSelector('.view-settings .note'),
    expect: { tag: 'h2', name: 'Add-ons', announced: 'Add-ons' },
  },
  {
    name: 'choosing a game tab with the arrow keys',
    status: healthyStatus(T0, { profiles: { anniversary: { connected: true } } }),
    open: (page) => page.waitForSelector('.hd-tab[data-profile="classic_era"]'),
    control: 'Anniversary (TBC)',
    key: 'ArrowRight',
    done: (page) => page.waitForFunction(() => document.querySelector('.hd-tab.on')?.dataset.profile === 'classic_era'),
    expect: { tag: 'button', same: false },
  },
  {
    name: '"Add Classic Era" (its panel is drawn again while it looks)',
    status: healthyStatus(T0, { profiles: { anniversary: { connected: true } } }),
    sim: { runs: { 'detect-wow': { era: [{ primary: ERA_PATH, files: { 'QuorvaneEra.lua': true } }] } } },
    open: async (page) => {
      await page.waitForSelector('.hd-tab[data-profile="classic_era"]');
      await page.click('.hd-tab[data-profile="classic_era"]');
      await page.waitForSelector('.era-panel button');
      await page.evaluate(() => document.activeElement.blur());
    },
    control: 'Add Classic Era',
    done: (page) => page.waitForFunction(() => document.querySelector('.era-panel button')?.textContent.startsWith("We'll watch")),
    expect: { same: false, heading: true },
  },
];

describe('focus after the dashboard actions', () => {
  for (const action of ACTIONS) {
    test(action.name, async () => {
      const app = await openDashboard({ status: action.status, sim: action.sim, shell: action.shell });
      const { page } = app;
      try {
        await action.open(page);
        await page.evaluate(() => document.activeElement?.blur());
        const control = typeof action.control === 'function' ? await action.control(page) : action.control;
        await tabTo(page, control, action.tag);
        await page.evaluate(() => { document.activeElement.dataset.used = 'yes'; });
        await page.keyboard.press(action.key ?? 'Enter');
        await action.done(page);
        await nextFrames(page);
        const state = await focusState(page);
        assert.equal(state.onBody, false, `${action.name}: focus fell to the body`);
        const { heading, ...expected } = action.expect;
        const seen = Object.fromEntries(Object.keys(expected).map((key) => [key, state[key]]));
        assert.deepEqual(seen, expected, `${action.name}: focus is on ${state.tag} "${state.name}"`);
        if (heading) {
          assert.match(state.tag, /^h[1-6]$/, `${action.name}: on a heading`);
          assert.equal(state.announced, state.name, `${action.name}: the heading is announced`);
        }
      } finally { await app.close(); }
    });
  }
});
