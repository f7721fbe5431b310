// The accessibility checks in the real host, on the page it loads: axe-core
// (every WCAG 2.1 A/AA rule) with no serious or critical finding, every
// text at its contrast, a level-one heading per screen, the keyboard walk
// reaching every action with a focus ring of 3:1 or more, and focus never
// left on the page body after an action pressed with the keyboard.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { axeFindings, contrastShortfalls, levelOneFindings, tabWalk } from '../browser/support/audit.js';
import { startApp, waitFor, windowVisible } from './support/host-app.js';
import { startWindowManager } from './support/window-manager.js';
import { showView, startSettled } from './settled-install.js';
import { headingIs, prepareFirstRun } from './wizard-run.js';

const ROUTES = [
  ['status', '.view-status .lead-title'],
  ['modules', '.mod-row[data-id="world_buffs"]'],
  ['settings', '.view-settings .sec.danger'],
  ['about', '.view-about'],
  ['updates', '.view-updates .up-title'],
];

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

/** Shows the window as a tray click does, so keys reach a shown page. */
async function shown(app) {
  if (!(await windowVisible(app.page))) await app.trayItem.activate();
  await waitFor(() => windowVisible(app.page), { what: 'the window to be shown', timeoutMs: 30000 });
}

/**
 * Waits until every animation and transition that ends has ended (a view
 * rises in, buttons fade): the audits read colours as they come to rest.
 * The endless ones (a healthy dot's pulse) run on.
 */
const animationsSettled = (page) => page.waitForFunction(() => document.getAnimations()
  .every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().endTime === Infinity));

/** Waits at most 5 s for a page function to answer true; the assertion after it tells. */
const settles = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: 5000 }).catch(() => {});

/** The audits of the screen as it stands, as one list of findings. */
async function findings(page, screen) {
  await animationsSettled(page);
  const found = [...(await axeFindings(page)), ...(await contrastShortfalls(page)), ...(await levelOneFindings(page))];
  const walk = await tabWalk(page);
  found.push(...walk.missed.map((name) => `never reached by Tab: ${name}`));
  found.push(...walk.unringed.map((name) => `no focus ring: ${name}`));
  found.push(...walk.weakRings.map((ring) => `focus ring under 3:1: ${ring}`));
  return found.map((text) => `${screen}: ${text}`);
}

const focusOnBody = () => {
  const el = document.activeElement;
  return !el || el === document.body || !el.isConnected;
};
const onBody = (page) => page.evaluate(focusOnBody);

/** Tabs from the top of the page to the control named `name` (of `tag`), presses `key`. */
async function pressByKeyboard(page, name, { tag = null, key = 'Enter' } = {}) {
  await page.evaluate(() => document.activeElement?.blur());
  for (let tries = 0; tries < 60; tries += 1) {
    await page.keyboard.press('Tab');
    const reached = await page.evaluate((t) => {
      const el = document.activeElement;
      if (!el || el === document.body || (t && el.tagName.toLowerCase() !== t)) return null;
      return (el.getAttribute('aria-label') || el.textContent).trim();
    }, tag);
    if (reached === name) {
      await page.keyboard.press(key);
      return;
    }
  }
  throw new Error(`Tab never reached "${name}"`);
}

describe('the dashboard in the host', () => {
  let s;
  before(async () => {
    s = await startSettled();
    await shown(s.app);
  });
  after(async () => { await s?.app.stop(); });

  test('every view passes the audits', async () => {
    const { page } = s.app;
    const found = [];
    for (const [route, selector] of ROUTES) {
      await showView(page, route, selector);
      found.push(...await findings(page, route));
    }
    assert.deepEqual(found, []);
  });

  // Each action pressed with the keyboard in the host, and what marks it done.
  const ACTIONS = [
    ['a rail item', 'status', 'Modules', {}, (page) => page.waitForSelector('.view-modules')],
    ['a module switch', 'modules', 'World Buffs', { tag: 'input', key: 'Space' },
      (page) => page.waitForFunction(() => /^(?!Module settings).*[^…]$/.test(document.querySelector('.mod-reconcile')?.textContent), null, { timeout: 30000 })
        .catch(async (error) => { throw new Error(`${error.message}: ${await page.evaluate(() => document.querySelector('.mod-reconcile')?.textContent)}`); })],
    ['"Show more"', 'updates', 'Show more', {},
      (page) => page.waitForFunction(() => document.querySelector('.up-toggle')?.textContent === 'Show less')],
    ['Reinstall all', 'settings', 'Reinstall all', {},
      (page) => page.waitForSelector('.view-settings .note', { timeout: 30000 })],
  ];
  for (const [name, route, control, options, done] of ACTIONS) {
    test(`focus after ${name} is never on the body`, async () => {
      const { page } = s.app;
      await showView(page, route, ROUTES.find(([r]) => r === route)[1]);
      await pressByKeyboard(page, control, options);
      await done(page);
      await settles(page, `!(${focusOnBody})()`);
      assert.equal(await onBody(page), false, `after ${name}`);
    });
  }
});

describe('the first run in the host', () => {
  test('the wizard screens pass the audits, and each step moved on by keyboard focuses its heading', async () => {
    const prepared = prepareFirstRun({ pairing: 'approve' });
    const app = await startApp({ sandbox: prepared.sandbox, env: prepared.env });
    try {
      await shown(app);
      const { page } = app;
      await headingIs(page, 'Welcome');
      const found = await findings(page, 'welcome');
      await pressByKeyboard(page, "Let's go");
      await headingIs(page, 'Find your WoW');
      await settles(page, () => document.activeElement?.textContent === 'Find your WoW');
      const focused = await page.evaluate(() => document.activeElement?.textContent);
      assert.equal(focused, 'Find your WoW', 'focus on the new step\'s heading');
      found.push(...await findings(page, 'find'));
      assert.deepEqual(found, []);
    } finally {
      await app.stop();
    }
  });
});
