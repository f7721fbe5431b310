// Every screen the page can reach with the fake shell, audited in one
// browser: axe-core's serious and critical findings, and the computed
// contrast of every visible text against its real background.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { axeFindings, contrastShortfalls, levelOneFindings, tabWalk } from './support/audit.js';
import { animationsSettled, startPageHarness } from './support/browser.js';
import { PAIRED_CONFIG, fail, healthyStatus, installedDaemon, scriptedDaemonShell } from './support/scripted-daemon.js';
import { openWizard } from './support/wizard-mount.js';

const T0 = Date.UTC(2026, 0, 10, 20, 0, 0);
const OWNER_KEY = 'quorvane.owner-entitlement.v1';
const ROOT = 'C:\\Games\\WoW';
const CONFIGURED = JSON.stringify({ savedVariablesPath: `${ROOT}\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua` });
// The daemon's profile manifest, so the header draws its game tabs.
const MANIFEST = { profiles: [{ id: 'anniversary', displayName: 'Anniversary (TBC)' }, { id: 'classic_era', displayName: 'Classic Era' }] };
// Add-on modules of every kind, so Modules draws each badge, chip and a
// locked (dimmed) row.
const mod = (fields) => ({ kind: 'module', channel: 'stable', distribution: 'zevovevor', bundled: true, installed: false, ...fields });
const MODULES = [
  { kind: 'core', id: 'core', name: 'Quorvane', installed: true },
  mod({ id: 'raid_log', name: 'Raid Log', folder: 'Q_RaidLog', desc: 'Boss kills and wipes.', required: true, installed: true, installedVersion: '1.4.0' }),
  mod({ id: 'crafting', name: 'Crafting', folder: 'Q_Crafting', desc: 'Shares your professions.', channel: 'beta', selected: true, installed: true, installedVersion: '1.4.0' }),
  mod({ id: 'world_buffs', name: 'World Buffs', folder: 'Q_WB', desc: 'Buff timers for the raid.', channel: 'alpha' }),
  mod({ id: 'loot', name: 'Loot Council', folder: 'Q_Loot', desc: 'Votes on loot.', comingSoon: true }),
  mod({ id: 'meter', name: 'Meter Bridge', folder: 'QMeter', desc: 'Reads your damage meter.', distribution: 'curseforge', bundled: false }),
];

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

/** Both audits on the page as it stands; one failure message naming the screen. */
async function audit(page, screen) {
  const findings = [...(await axeFindings(page)), ...(await contrastShortfalls(page)), ...(await levelOneFindings(page))];
  assert.deepEqual(findings, [], `${screen}:\n${findings.join('\n')}`);
}

async function boot(sim, { storage, hash } = {}) {
  const app = await harness.openPage({ shell: scriptedDaemonShell(installedDaemon(sim)), storage, hash, clock: { time: T0 } });
  return app;
}

describe('boot screens', () => {
  test('start-up card, waiting screen and retirement screen', async () => {
    // A daemon that never answers holds the start-up card.
    const starting = await harness.openPage({ shell: '{ handlers: { run_daemon: () => new Promise(() => {}) } }' });
    try {
      await audit(starting.page, 'start-up');
    } finally { await starting.close(); }

    const waiting = await boot({ retirement: 'offline', config: PAIRED_CONFIG });
    try {
      await waiting.page.clock.runFor(100);
      await waiting.page.waitForFunction(() => !document.getElementById('startup-status').hidden);
      await waiting.page.clock.resume();
      await audit(waiting.page, 'waiting');
    } finally { await waiting.close(); }

    const retired = await boot({ retirement: 'retired', config: PAIRED_CONFIG }, { storage: { [OWNER_KEY]: '1' } });
    try {
      await retired.page.clock.runFor(100);
      await retired.page.waitForFunction(() => !document.getElementById('retirement').hidden);
      await retired.page.clock.resume();
      await audit(retired.page, 'retirement');
    } finally { await retired.close(); }
  });
});

describe('the wizard', () => {
  const headingIs = (page, text) => page.waitForFunction((t) => document.querySelector('#step-panel h1')?.textContent === t, text);
  const click = (page, text) => page.evaluate((t) => [...document.querySelectorAll('#wizard button')].find((b) => b.textContent === t).click(), text);

  test('a heading the page moves focus to is marked by an underline, not a control\'s ring', async () => {
    const wizard = await openWizard(harness, { config: CONFIGURED });
    const { page } = wizard;
    try {
      await page.locator('#step-actions button').first().focus();
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.activeElement?.matches('#step-panel h1'));
      await animationsSettled(page);
      const mark = await page.evaluate(() => {
        const s = getComputedStyle(document.activeElement);
        return { ring: s.boxShadow, outline: s.outlineStyle, line: s.textDecorationLine, colour: s.textDecorationColor };
      });
      assert.deepEqual(mark, { ring: 'none', outline: 'none', line: 'underline', colour: 'rgb(255, 137, 6)' });
    } finally { await wizard.close(); }
  });

  test('every step, the pairing code, a failed step', async () => {
    const wizard = await openWizard(harness, {
      detect: { '': { entries: [{ path: `${ROOT}\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua`, fresh: false }] } },
      config: CONFIGURED,
      pair: { code: 'QZV-7K4M', url: 'https://raid.guild.example/connect' },
      install: 'fail',
    });
    const { page } = wizard;
    try {
      await page.evaluate(() => { document.documentElement.lang = 'en'; });  // the real page's, on the harness's blank page
      await audit(page, 'wizard welcome');
      await click(page, (await page.locator('#step-actions button').first().textContent()));
      await page.waitForFunction(() => document.querySelector('#steps [aria-current]')?.dataset.step !== 'welcome');
      await animationsSettled(page);
      await audit(page, 'wizard find step');
    } finally { await wizard.close(); }

    const pairing = await openWizard(harness, {
      config: CONFIGURED,
      pair: { code: 'QZV-7K4M', url: 'https://raid.guild.example/connect' },
    }, { completed: ['welcome', 'detect-wow'] });
    try {
      await pairing.page.evaluate(() => { document.documentElement.lang = 'en'; });
      await audit(pairing.page, 'wizard pair step');
      await click(pairing.page, 'Link Anniversary (TBC)');
      await pairing.page.waitForFunction(() => document.body.textContent.includes('QZV-7K4M'));
      await audit(pairing.page, 'wizard pairing code');
    } finally { await pairing.close(); }

    const failing = await openWizard(harness, { config: CONFIGURED, install: 'fail' },
      { completed: ['welcome', 'detect-wow', 'pair'] });
    try {
      await failing.page.evaluate(() => { document.documentElement.lang = 'en'; });
      await headingIs(failing.page, 'Install the addons');
      await audit(failing.page, 'wizard install step');
      await click(failing.page, 'Install');
      await failing.page.waitForFunction(() => document.querySelector('#steps .step-failed, #steps .step-err, #step-panel .err, #step-panel .error'));
      await audit(failing.page, 'wizard failed step');
    } finally { await failing.close(); }

    const last = await openWizard(harness, { config: CONFIGURED },
      { completed: ['welcome', 'detect-wow', 'pair', 'install-addons'] });
    try {
      await last.page.evaluate(() => { document.documentElement.lang = 'en'; });
      await headingIs(last.page, 'Run at startup');
      await audit(last.page, 'wizard autostart step');
      await click(last.page, 'Enable autostart');
      await headingIs(last.page, "You're all set");
      await audit(last.page, 'wizard done');
    } finally { await last.close(); }
  });
});

describe('the dashboard', () => {
  const calls = { save_diagnostics_to_desktop: fail('the Desktop folder is missing') };

  test('each view with a healthy daemon, then a lost one (every action of its panels reached by Tab), and the toast', async () => {
    const app = await boot({ retirement: 'owner', config: PAIRED_CONFIG, status: healthyStatus(T0), manifest: MANIFEST, calls });
    const { page } = app;
    try {
      await page.clock.runFor(10);
      await page.waitForSelector('#dashboard .shell');
      await page.clock.resume();
      await page.evaluate((list) => { globalThis.__sim.runs['addon-status'] = list; }, MODULES);
      for (const route of ['status', 'modules', 'settings', 'about', 'updates']) {
        await page.evaluate((r) => { location.hash = `#/${r}`; }, route);
        await page.waitForSelector(`.pane-body .view-${route}`, { state: 'attached' });
        if (route === 'modules') await page.waitForSelector('.mod-row.locked');
        await animationsSettled(page);
        await audit(page, `dashboard ${route}`);
      }
      // Changes the member should hear without moving focus: the headline and the toast.
      await page.evaluate(() => { location.hash = '#/status'; });
      await page.waitForSelector('.view-status');
      const live = await page.evaluate(() => ['.lead-title', '.toast'].map((s) => {
        const region = document.querySelector(s).closest('[aria-live], [role="status"], [role="alert"]');
        return region ? region.getAttribute('aria-live') ?? 'polite' : null;
      }));
      assert.deepEqual(live, ['polite', 'polite']);
      await page.evaluate(() => { location.hash = '#/settings'; });
      await page.waitForSelector('.view-settings .sec.danger');
      // The uninstall's confirmation, with its filled danger button.
      await page.evaluate(() => [...document.querySelectorAll('.view-settings button')].find((b) => b.textContent === 'Uninstall…').click());
      await page.waitForSelector('.view-settings button.danger-confirm');
      await animationsSettled(page);
      await audit(page, 'uninstall confirm');
      await page.evaluate(() => [...document.querySelectorAll('.view-settings button')].find((b) => b.textContent === 'To Desktop').click());
      await page.waitForFunction(() => !document.querySelector('.toast').hidden);
      await animationsSettled(page);
      await audit(page, 'error toast');
    } finally { await app.close(); }

    const states = [
      ['no daemon', null, PAIRED_CONFIG, '.view-status'],
      ['an error from the server', healthyStatus(T0, { connected: false, lastError: 'Server said 401: the key was revoked' }), PAIRED_CONFIG, '.error-panel'],
      ['repair required', healthyStatus(T0, { repairRequired: true }), PAIRED_CONFIG, '.repair-panel'],
      ['not paired', healthyStatus(T0, { connected: false }), { savedVariablesPath: PAIRED_CONFIG.savedVariablesPath }, '.connect-panel'],
    ];
    for (const [state, status, config, panel] of states) {
      const other = await boot({ retirement: 'owner', config, status, manifest: MANIFEST, calls });
      try {
        await other.page.clock.runFor(10);
        await other.page.waitForSelector('#dashboard .shell');
        await other.page.clock.resume();
        await other.page.waitForSelector(panel);
        await animationsSettled(other.page);
        await audit(other.page, `dashboard status, ${state}`);
        const walk = await tabWalk(other.page);
        assert.deepEqual([walk.missed, walk.unringed, walk.weakRings], [[], [], []], `${state}: reached ${walk.reached.join(' | ')}`);
      } finally { await other.close(); }
    }
  });
});

describe('keyboard, motion and zoom', () => {
  const ROUTES = ['status', 'modules', 'settings', 'about', 'updates'];
  // A daemon that reports per profile, so the header shows its game tabs.
  const status = healthyStatus(T0, { profiles: { anniversary: { connected: true } } });
  const shell = () => scriptedDaemonShell(installedDaemon({ config: PAIRED_CONFIG, status, manifest: MANIFEST }));

  async function dashboard(options = {}) {
    const app = await harness.openPage({ shell: shell(), clock: { time: T0 }, ...options });
    await app.page.clock.runFor(10);
    await app.page.waitForSelector('#dashboard .shell');
    await app.page.clock.resume();
    await app.page.evaluate((list) => { globalThis.__sim.runs['addon-status'] = list; }, MODULES);
    return app;
  }
  const show = async (page, route) => {
    await page.evaluate((r) => { location.hash = `#/${r}`; }, route);
    await page.waitForSelector(`.pane-body .view-${route}`, { state: 'attached' });
    await animationsSettled(page);
  };

  test('Tab reaches every action of each view, each screen, with its focus ring', async () => {
    const app = await dashboard();
    try {
      for (const route of ROUTES) {
        await show(app.page, route);
        const walk = await tabWalk(app.page);
        assert.deepEqual([walk.missed, walk.unringed, walk.weakRings], [[], [], []], `${route}: reached ${walk.reached.join(' | ')}`);
        assert.match(walk.reached[0], /^Status: /, `${route}: the rail comes first`);
        assert.ok(walk.reached.includes('Anniversary (TBC)'), `${route}: the game tabs are reached`);
      }
    } finally { await app.close(); }

    const retired = await boot({ retirement: 'retired', config: PAIRED_CONFIG }, { storage: { [OWNER_KEY]: '1' } });
    try {
      await retired.page.clock.runFor(100);
      await retired.page.waitForFunction(() => !document.getElementById('retirement').hidden);
      await retired.page.clock.resume();
      const walk = await tabWalk(retired.page);
      assert.deepEqual(walk, { reached: ['Uninstall'], missed: [], unringed: [], weakRings: [] });
    } finally { await retired.close(); }

    const pairing = await openWizard(harness, {
      config: CONFIGURED,
      pair: { code: 'QZV-7K4M', url: 'https://raid.guild.example/connect' },
    }, { completed: ['welcome', 'detect-wow'] });
    try {
      const before = await tabWalk(pairing.page);
      assert.deepEqual([before.missed, before.unringed, before.weakRings], [[], [], []]);
      await pairing.page.evaluate(() => [...document.querySelectorAll('#wizard button')].find((b) => b.textContent === 'Link Anniversary (TBC)').click());
      await pairing.page.waitForSelector('.code-chip');
      const walk = await tabWalk(pairing.page);
      assert.deepEqual([walk.missed, walk.unringed], [[], []]);
      assert.ok(walk.reached.some((name) => name.startsWith('Click to copy')), walk.reached.join(' | '));
    } finally { await pairing.close(); }
  });

  test('reduced motion switches every animation and transition off', async () => {
    const app = await dashboard();
    try {
      const moving = () => app.page.evaluate(() => [...document.querySelectorAll('*')].filter((el) => {
        const s = getComputedStyle(el);
        const longest = (list) => Math.max(...list.split(',').map((d) => parseFloat(d) * (d.trim().endsWith('ms') ? 1 : 1000)));
        return (s.animationName !== 'none' && longest(s.animationDuration) > 1) || longest(s.transitionDuration) > 1;
      }).map((el) => `${el.tagName.toLowerCase()}.${el.className}`));
      assert.notDeepEqual(await moving(), [], 'the dashboard moves by default');
      await app.page.emulateMedia({ reducedMotion: 'reduce' });
      for (const route of ROUTES) {
        await show(app.page, route);
        assert.deepEqual(await moving(), [], route);
      }
    } finally { await app.close(); }
  });

  test('at 200% zoom the window holds every view without sideways scrolling, the icon-only rail still named', async () => {
    // 760 by 620 at 200% lays the page out in 380 by 310 CSS pixels.
    const app = await dashboard({ viewport: { width: 380, height: 310 } });
    try {
      for (const route of ROUTES) {
        await show(app.page, route);
        const overflow = await app.page.evaluate(() => {
          const pane = document.querySelector('.pane-body');
          const wide = [...pane.querySelectorAll('*')].filter((el) => el.checkVisibility()
            && el.getBoundingClientRect().right > pane.getBoundingClientRect().right + 0.5)
            .map((el) => `${el.tagName.toLowerCase()}.${el.className}`);
          return { pane: pane.scrollWidth - pane.clientWidth, page: document.documentElement.scrollWidth - innerWidth, wide: wide.slice(0, 5) };
        });
        assert.deepEqual(overflow, { pane: 0, page: 0, wide: [] }, route);
        await audit(app.page, `${route} at 200%, the rail showing icons only`);
      }
    } finally { await app.close(); }
  });
});
