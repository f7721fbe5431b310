// The Modules view in a real browser with the fake shell: rows, badges,
// chips and switches from addon-status, the detail line, a switch that
// writes the complete selection and installs, Reinstall, the busy guard,
// and the unconfigured, empty and unavailable states.
import assert from 'node:assert/strict';
import { monoTexts } from './support/typefaces.js';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { scenarioValue } from './support/scripted-daemon.js';
import { openView, viewLog } from './support/view-mount.js';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

const DIR = 'C:\\WoW\\_anniversary_\\Interface\\AddOns';
const ERA_DIR = 'C:\\WoW\\_classic_era_\\Interface\\AddOns';
const mod = (fields) => ({ kind: 'module', channel: 'stable', distribution: 'zevovevor', bundled: true, installed: false, ...fields });
const STATUS = [
  { kind: 'core', id: 'core', name: 'Quorvane', installed: true },
  mod({ id: 'raid_log', name: 'Raid Log', folder: 'Q_RaidLog', required: true, installed: true, installedVersion: '1.4.0' }),
  mod({ id: 'crafting', name: 'Crafting', folder: 'Q_Crafting', desc: 'Shares your professions.', channel: 'beta', selected: true, installed: true, installedVersion: '1.4.0' }),
  mod({ id: 'world_buffs', name: 'World Buffs', folder: 'Q_WB', channel: 'alpha' }),
  mod({ id: 'loot', name: 'Loot Council', folder: 'Q_Loot', comingSoon: true, selected: true }),
  mod({ id: 'meter', name: 'Meter Bridge', folder: 'QMeter', distribution: 'curseforge', bundled: false }),
  mod({ id: 'era_log', name: 'Era Raid Log', folder: 'QE_Log', required: true, flavor: 'era' }),
];
const CONFIG = {
  paired: true,
  endpoint: 'https://raid.example',
  modules: { crafting: true },
  profiles: {
    anniversary: { paired: true, modules: { crafting: true } },
    classic_era: { savedVariablesPath: 'x', modules: {}, paired: false, manageAddons: true },
  },
};

const rows = (page) => page.$$eval('.mod-row:not(.mod-ph)', (items) => items.map((li) => ({
  id: li.dataset.id,
  name: li.querySelector('.mod-name-text').textContent,
  locked: li.classList.contains('locked'),
  badge: li.querySelector('.badge')?.textContent ?? null,
  chip: li.querySelector('.mod-chip').textContent,
  switch: li.querySelector('input') ? { checked: li.querySelector('input').checked, disabled: li.querySelector('input').disabled } : null,
})));
const reconcile = (page) => page.evaluate(() => {
  const line = document.querySelector('.mod-reconcile');
  return { text: line.textContent, cls: line.className, icon: line.querySelector('svg')?.getAttribute('class') ?? null };
});
const daemonRuns = async (view) => (await view.callsTo('run_daemon')).map((c) => c.args.args);
const waitReconcile = (page, text) => page.waitForFunction((t) => document.querySelector('.mod-reconcile').textContent === t, text);

describe('the Modules view', () => {
  test('rows, badges, chips and switches for the Anniversary tab', async () => {
    const view = await openView(harness, 'modules', { config: CONFIG, addonsDirs: { anniversary: DIR }, addonStatus: { anniversary: STATUS } });
    try {
      const { page } = view;
      await page.waitForSelector('.mod-row[data-id]');
      assert.deepEqual(await rows(page), [
        { id: 'raid_log', name: 'Raid Log', locked: true, badge: 'Required', chip: 'v1.4.0', switch: { checked: true, disabled: true } },
        { id: 'crafting', name: 'Crafting', locked: false, badge: 'Beta', chip: 'v1.4.0', switch: { checked: true, disabled: false } },
        { id: 'world_buffs', name: 'World Buffs', locked: false, badge: 'Alpha', chip: 'Not installed', switch: { checked: false, disabled: false } },
        { id: 'loot', name: 'Loot Council', locked: true, badge: 'Coming soon', chip: '—', switch: { checked: false, disabled: true } },
        { id: 'meter', name: 'Meter Bridge', locked: true, badge: 'CurseForge', chip: 'Install with CurseForge', switch: null },
      ]);
      assert.deepEqual(await reconcile(page), { text: 'Module settings are kept even when you turn one off', cls: 'mod-reconcile', icon: 'ic ic-circleCheck' });
      assert.deepEqual(await daemonRuns(view), [['addon-status', '--addons-dir', DIR]]);
      assert.equal(await page.getAttribute('.mod-row[data-id="crafting"] input', 'aria-label'), 'Crafting');
      assert.equal(await page.textContent('.mod-row[data-id="crafting"] .mod-desc'), 'Shares your professions.');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test('the detail line opens by click and keyboard, and a curseforge module has no Reinstall', async () => {
    const view = await openView(harness, 'modules', { config: CONFIG, addonsDirs: { anniversary: DIR }, addonStatus: { anniversary: STATUS } });
    try {
      const { page } = view;
      await page.waitForSelector('.mod-row[data-id]');
      const detail = (id) => page.evaluate((i) => {
        const d = document.querySelector(`.mod-row[data-id="${i}"] .mod-detail`);
        return { hidden: d.hidden, text: d.textContent, expanded: d.parentElement.querySelector('.mod-name').getAttribute('aria-expanded') };
      }, id);
      assert.equal((await detail('crafting')).hidden, true);
      await page.click('.mod-row[data-id="crafting"] .mod-name');
      assert.deepEqual(await detail('crafting'), { hidden: false, text: 'Folder Q_Crafting · channel beta · installed v1.4.0 · Reinstall', expanded: 'true' });
      assert.deepEqual(await monoTexts(page, '.mod-row[data-id="crafting"] .mod-detail'), ['Q_Crafting', 'v1.4.0'],
        'the folder and the version in the monospace face');
      await page.focus('.mod-row[data-id="meter"] .mod-name');
      await page.keyboard.press('Enter');
      assert.equal((await detail('meter')).text, 'Folder QMeter · channel curseforge · not installed · updates through CurseForge · not in this release yet');
      await page.keyboard.press('Space');
      assert.equal((await detail('meter')).hidden, true);
    } finally {
      await view.close();
    }
  });

  test('a switch writes the complete selection, shows Installing… and installs at once', async () => {
    const view = await openView(harness, 'modules', {
      config: CONFIG, addonsDirs: { anniversary: DIR }, addonStatus: { anniversary: STATUS }, install: 'hold',
    });
    try {
      const { page } = view;
      await page.waitForSelector('.mod-row[data-id]');
      await page.click('.mod-row[data-id="world_buffs"] .switch');
      await page.waitForFunction(() => globalThis.__sim.isHeld('install-addons'));
      assert.equal(await page.textContent('.mod-row[data-id="world_buffs"] .mod-chip'), 'Installing…');
      assert.equal(await page.getAttribute('.mod-row[data-id="world_buffs"] .mod-chip', 'class'), 'mod-chip chip-busy');
      assert.equal((await reconcile(page)).text, 'Installing World Buffs…');
      const config = await scenarioValue(page, 'config');
      assert.deepEqual(config.modules, { crafting: true, world_buffs: true }, 'every interactive row');
      assert.deepEqual(config.profiles, CONFIG.profiles, 'profiles untouched by a default-profile write');

      // A second switch while the first runs is refused and put back.
      await page.click('.mod-row[data-id="crafting"] .switch');
      assert.equal(await page.isChecked('.mod-row[data-id="crafting"] input'), true);

      await page.evaluate(() => globalThis.__sim.release('install-addons', { installed: [], removed: [] }));
      await waitReconcile(page, 'World Buffs is on · settings are kept even when you turn one off');
      assert.equal((await reconcile(page)).cls, 'mod-reconcile tone-ok');
      assert.deepEqual(await daemonRuns(view), [
        ['addon-status', '--addons-dir', DIR],
        ['install-addons', '--addons-dir', DIR],
        ['addon-status', '--addons-dir', DIR],
      ]);
      assert.equal((await view.callsTo('write_config')).length, 1, 'the refused switch wrote nothing');
    } finally {
      await view.close();
    }
  });

  test('Classic Era: its own modules, and its selection saved inside the profiles map', async () => {
    const eraStatus = [...STATUS, mod({ id: 'era_buffs', name: 'Era Buffs', folder: 'QE_B', channel: 'beta', flavor: 'era' })];
    const view = await openView(harness, 'modules', {
      profile: 'classic_era', config: CONFIG, addonsDirs: { classic_era: ERA_DIR }, addonStatus: { classic_era: eraStatus },
      install: { installed: ['QE_B'], removed: [], publicGuidance: [] },
    });
    try {
      const { page } = view;
      await page.waitForSelector('.mod-row[data-id]');
      assert.deepEqual((await rows(page)).map((r) => r.id), ['era_log', 'era_buffs']);
      await page.click('.mod-row[data-id="era_buffs"] .switch');
      await waitReconcile(page, 'Installed Era Buffs · settings are kept even when you turn one off');
      const config = await scenarioValue(page, 'config');
      assert.deepEqual(config.profiles.classic_era, { ...CONFIG.profiles.classic_era, modules: { era_buffs: true } });
      assert.deepEqual(config.profiles.anniversary, CONFIG.profiles.anniversary, 'the sibling profile is kept');
      assert.deepEqual(config.modules, CONFIG.modules, 'the top-level selection is not touched');
      assert.deepEqual((await daemonRuns(view))[1], ['install-addons', '--addons-dir', ERA_DIR, '--profile', 'classic_era']);
    } finally {
      await view.close();
    }
  });

  test('a Classic Era selection is never written over a config that cannot be read', async () => {
    const eraStatus = [mod({ id: 'era_buffs', name: 'Era Buffs', folder: 'QE_B', flavor: 'era' })];
    const view = await openView(harness, 'modules', {
      profile: 'classic_era', config: CONFIG, addonsDirs: { classic_era: ERA_DIR }, addonStatus: { classic_era: eraStatus },
    });
    try {
      const { page } = view;
      await page.waitForSelector('.mod-row[data-id]');
      await page.evaluate(() => { globalThis.__sim.config = '{"paired": true, "profi'; });
      await page.click('.mod-row[data-id="era_buffs"] .switch');
      await page.waitForFunction(() => document.querySelector('.mod-reconcile').textContent.startsWith("Couldn't update Era Buffs: config.json is not valid JSON"));
      assert.equal((await reconcile(page)).cls, 'mod-reconcile tone-err');
      assert.equal((await view.callsTo('write_config')).length, 0);
      assert.equal((await daemonRuns(view)).some((args) => args[0] === 'install-addons'), false);
    } finally {
      await view.close();
    }
  });

  test('install outcomes: an error, then the switched module\'s own line, not another\'s guidance', async () => {
    const view = await openView(harness, 'modules', {
      config: CONFIG, addonsDirs: { anniversary: DIR }, addonStatus: { anniversary: STATUS },
      install: { error: 'AddOns folder not found: D' },
    });
    try {
      const { page } = view;
      await page.waitForSelector('.mod-row[data-id]');
      await page.click('.mod-row[data-id="crafting"] .switch');
      await waitReconcile(page, "Couldn't update Crafting: AddOns folder not found: D");
      assert.deepEqual(await reconcile(page), { text: "Couldn't update Crafting: AddOns folder not found: D", cls: 'mod-reconcile tone-err', icon: 'ic ic-alert' });
      assert.equal((await scenarioValue(page, 'config')).modules.crafting, false, 'the selection stays written');

      await page.evaluate(() => {
        globalThis.__sim.runs['install-addons'] = { installed: ['Q_WB'], removed: [], publicGuidance: [{ provider: 'CurseForge', folder: 'QMeter' }, { provider: 'Wago', folder: 'W' }] };
      });
      await page.click('.mod-row[data-id="world_buffs"] .switch');
      // The guidance is about another module: the line names the one switched.
      await waitReconcile(page, 'Installed World Buffs · settings are kept even when you turn one off');
      assert.deepEqual(await reconcile(page), { text: 'Installed World Buffs · settings are kept even when you turn one off', cls: 'mod-reconcile tone-ok', icon: 'ic ic-circleCheck' });

    } finally {
      await view.close();
    }
  });

  test('Reinstall from the detail line', async () => {
    const view = await openView(harness, 'modules', {
      config: CONFIG, addonsDirs: { anniversary: DIR }, addonStatus: { anniversary: STATUS }, install: { installed: ['Q_Crafting'], removed: [] },
    });
    try {
      const { page } = view;
      await page.waitForSelector('.mod-row[data-id]');
      await page.click('.mod-row[data-id="crafting"] .mod-name');
      await page.click('.mod-row[data-id="crafting"] .mod-reinstall');
      await waitReconcile(page, 'Reinstalled Crafting');
      assert.equal((await reconcile(page)).cls, 'mod-reconcile tone-ok');
      assert.equal(await page.evaluate(() => document.querySelector('.mod-row[data-id="crafting"] .mod-detail').hidden), false, 'the detail stays open after the reload');
      assert.equal((await view.callsTo('write_config')).length, 0, 'a reinstall writes no selection');
      await page.evaluate(() => { globalThis.__sim.runs['install-addons'] = { $fail: 'failed to launch daemon: program not found' }; });
      await page.click('.mod-row[data-id="crafting"] .mod-reinstall');
      await waitReconcile(page, 'failed to launch daemon: program not found');
      assert.equal((await reconcile(page)).cls, 'mod-reconcile tone-err');
    } finally {
      await view.close();
    }
  });

  test('the empty states: not set up, nothing for this game, daemon unavailable', async () => {
    const cases = [
      [{ profile: 'classic_era', config: { paired: true } }, 'Classic Era isn’t set up yet. Set it up on Status', 'status'],
      [{ profile: 'classic_era', config: CONFIG, addonsDirs: { classic_era: ERA_DIR }, addonStatus: { classic_era: STATUS.slice(0, 3) } },
        'No Classic Era modules in this release yet.', null],
      [{ config: CONFIG, addonsDirs: { anniversary: DIR }, addonStatus: { anniversary: 'fail' } },
        'Module list unavailable — the companion may not be running. Retry', 'retry'],
      [{ config: null }, 'Module list unavailable — the companion may not be running. Retry', 'retry'],
    ];
    for (const [scenario, text, link] of cases) {
      const view = await openView(harness, 'modules', scenario);
      try {
        const { page } = view;
        await page.waitForSelector('.mod-empty');
        assert.equal(await page.textContent('.mod-empty'), text);
        assert.equal(await page.textContent('.mod-reconcile'), '', 'no reconcile line without rows');
        if (link === 'status') {
          await page.click('.mod-empty button');
          assert.deepEqual((await viewLog(page)).navigate, ['status']);
        }
        if (link === 'retry') {
          const before = (await daemonRuns(view)).length;
          await page.evaluate(() => {
            globalThis.__sim.addonsDirs = { anniversary: 'D' };
            globalThis.__sim.runs['addon-status'] = [{ kind: 'module', id: 'x', name: 'X' }];
          });
          await page.click('.mod-empty button');
          await page.waitForSelector('.mod-row[data-id="x"]');
          assert.equal((await daemonRuns(view)).length, before + 1);
        }
      } finally {
        await view.close();
      }
    }
  });

  test('text from the daemon is never markup', async () => {
    const view = await openView(harness, 'modules', {
      config: CONFIG, addonsDirs: { anniversary: DIR },
      addonStatus: { anniversary: [mod({ id: 'x', name: '<img src=x onerror="globalThis.__pwned=1">', desc: '<b>bold</b>', folder: '<i>f</i>', installed: true, installedVersion: '<u>1</u>' })] },
    });
    try {
      const { page } = view;
      await page.waitForSelector('.mod-row[data-id]');
      await page.click('.mod-name');
      assert.equal(await page.$$eval('.mod-row img, .mod-row b, .mod-row i, .mod-row u', (n) => n.length), 0);
      assert.equal(await page.textContent('.mod-name-text'), '<img src=x onerror="globalThis.__pwned=1">');
      assert.equal(await page.textContent('.mod-chip'), 'v<u>1</u>');
      assert.equal(await page.evaluate(() => globalThis.__pwned), undefined);
    } finally {
      await view.close();
    }
  });
});
