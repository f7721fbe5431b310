import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createModulesFlow } from '../../src/lib/views/modules/modules-flow.js';
import { SAVED_WITHOUT_FOLDER_TEXT, SETTINGS_KEPT_TEXT } from '../../src/lib/views/modules/modules-view.js';

const DIR = 'C:/WoW/_anniversary_/Interface/AddOns';
const ERA_DIR = 'C:/WoW/_classic_era_/Interface/AddOns';
const mod = (fields) => ({ kind: 'module', distribution: 'zevovevor', bundled: true, ...fields });
const STATUS = [
  mod({ id: 'raid_log', name: 'Raid Log', folder: 'Q_RaidLog', required: true, installed: true }),
  mod({ id: 'crafting', name: 'Crafting', folder: 'Q_Crafting', selected: true, installed: true }),
  mod({ id: 'world_buffs', name: 'World Buffs', folder: 'Q_WB' }),
  mod({ id: 'era_buffs', name: 'Era Buffs', folder: 'QE_B', flavor: 'era' }),
];
const ERA_CONFIG = { profiles: { classic_era: { savedVariablesPath: 'x', modules: { old: true } } } };
const LIST = 'list:raid_log=true,crafting=true,world_buffs=false';
const KEPT = `line:-:${SETTINGS_KEPT_TEXT}`;

const fails = (text) => ({ fails: text });

/** A promise the test settles by hand, to hold an effect mid-run. */
function held() {
  let resolve;
  const promise = new Promise((res) => { resolve = res; });
  return { promise, resolve };
}

/**
 * A flow over scripted effects; every effect and every draw lands in one
 * ordered log. A scripted answer that is a held promise is awaited, and
 * `fails(text)` rejects with the text, as the bridge does.
 */
function modulesWith({
  profile = 'anniversary', config = ERA_CONFIG, dirs = [DIR], status = STATUS, install = { installed: [], removed: [] },
  readForUpdate = ERA_CONFIG, write = undefined,
} = {}) {
  const log = [];
  const script = { config, dirs: [...dirs], status, install, readForUpdate, write };
  const drawn = { rows: [] };
  const answer = async (value) => {
    const settled = await (value?.promise ?? value);
    if (settled?.fails !== undefined) throw settled.fails;
    return settled;
  };
  const flow = createModulesFlow({
    profile,
    latestRead: async () => { log.push('latestRead'); return { config: await answer(script.config) }; },
    resolveAddonsDir: async (p) => {
      log.push(`dir:${p}`);
      return answer(script.dirs.length > 1 ? script.dirs.shift() : script.dirs[0]);
    },
    listAddonStatus: async (dir, p) => { log.push(`status:${dir}:${p}`); return answer(script.status); },
    installAddons: async ({ addonsDir, profile: p }) => { log.push(`install:${addonsDir}:${p}`); return answer(script.install); },
    readConfigForUpdate: async () => { log.push('readForUpdate'); return answer(script.readForUpdate); },
    writeConfig: async (patch) => { log.push(`write:${JSON.stringify(patch)}`); return answer(script.write); },
    drawList: (rows, message) => {
      drawn.rows = rows;
      log.push(message ? `empty:${message.text}|${message.action}` : `list:${rows.map((r) => `${r.id}=${r.checked}`).join(',')}`);
    },
    drawReconcile: ({ icon, text, tone }) => log.push(`line:${tone ?? '-'}:${text}`, `icon:${icon}`),
    drawPending: (row, pending) => log.push(`chip:${row.id}:${pending}`),
    putBack: (row) => log.push(`putBack:${row.id}:${row.checked}`),
  });
  const row = (id) => drawn.rows.find((r) => r.id === id);
  return { flow, log, script, row, lines: () => log.filter((entry) => entry.startsWith('line:')) };
}

/** A flow whose list is loaded, with the log cleared. */
async function loaded(options) {
  const r = modulesWith(options);
  await r.flow.load();
  r.log.length = 0;
  return r;
}

const withoutIcons = (log) => log.filter((entry) => !entry.startsWith('icon:'));

describe('loading the list', () => {
  const cases = [
    ['the default profile: its folder, its rows, the kept-settings line',
      {}, ['dir:anniversary', `status:${DIR}:anniversary`, LIST, KEPT]],
    ['Classic Era set up: the config read first, then its own rows',
      { profile: 'classic_era', dirs: [ERA_DIR] },
      ['latestRead', 'dir:classic_era', `status:${ERA_DIR}:classic_era`, 'list:era_buffs=false', KEPT]],
    ['Classic Era not set up: no folder, no daemon run, the set-up link',
      { profile: 'classic_era', config: { paired: true } },
      ['latestRead', 'empty:Classic Era isn’t set up yet. |status']],
    ['Classic Era with no rows of its own: nothing for this game',
      { profile: 'classic_era', dirs: [ERA_DIR], status: STATUS.slice(0, 3) },
      ['latestRead', 'dir:classic_era', `status:${ERA_DIR}:classic_era`, 'empty:No Classic Era modules in this release yet.|null']],
    ['no folder: no daemon run, unavailable with Retry',
      { dirs: [null] }, ['dir:anniversary', 'empty:Module list unavailable — the companion may not be running. |retry']],
    ['a failed addon-status: unavailable with Retry',
      { status: fails('failed to launch daemon: program not found') },
      ['dir:anniversary', `status:${DIR}:anniversary`, 'empty:Module list unavailable — the companion may not be running. |retry']],
    ['a failed config read: unavailable with Retry',
      { profile: 'classic_era', config: fails('status.json could not be read') },
      ['latestRead', 'empty:Module list unavailable — the companion may not be running. |retry']],
  ];
  for (const [name, options, expected] of cases) {
    test(name, async () => {
      const r = modulesWith(options);
      await r.flow.load();
      assert.deepEqual(withoutIcons(r.log), expected);
    });
  }

  test('the kept-settings line comes once, never over an outcome', async () => {
    const r = await loaded();
    await r.flow.load();
    assert.deepEqual(r.lines(), [], 'a second load with rows keeps the line it had');
    await r.flow.toggle(r.row('world_buffs'), true);
    assert.equal(r.lines().includes(KEPT), false);
  });
});

describe('a switch: save, install, reload', () => {
  const saved = (modules) => `write:${JSON.stringify({ modules })}`;
  const reload = ['dir:anniversary', `status:${DIR}:anniversary`, LIST];
  const cases = [
    ['saved and installed', { install: { installed: ['Q_WB'], removed: [] } }, true, [
      'chip:world_buffs:on', 'line:-:Installing World Buffs…', saved({ crafting: true, world_buffs: true }),
      `install:${DIR}:anniversary`, 'line:ok:Installed World Buffs · settings are kept even when you turn one off', ...reload]],
    ['turned on, nothing new in the folder', {}, true, [
      'chip:world_buffs:on', 'line:-:Installing World Buffs…', saved({ crafting: true, world_buffs: true }),
      `install:${DIR}:anniversary`, 'line:ok:World Buffs is on · settings are kept even when you turn one off', ...reload]],
    ['turned off and removed', { install: { installed: [], removed: ['Q_Crafting'] } }, false, [
      'chip:crafting:off', 'line:-:Removing Crafting…', saved({ crafting: false, world_buffs: false }),
      `install:${DIR}:anniversary`, 'line:ok:Removed Crafting · settings are kept even when you turn one off', ...reload],
    null, 'crafting'],
    ['the save fails: no install, the failure said, the list read again', { write: fails('disk full') }, true, [
      'chip:world_buffs:on', 'line:-:Installing World Buffs…', saved({ crafting: true, world_buffs: true }),
      "line:err:Couldn't update World Buffs: disk full", ...reload]],
    ['the install fails to run', { install: fails('failed to launch daemon: program not found') }, true, [
      'chip:world_buffs:on', 'line:-:Installing World Buffs…', saved({ crafting: true, world_buffs: true }),
      `install:${DIR}:anniversary`, "line:err:Couldn't update World Buffs: failed to launch daemon: program not found", ...reload]],
    ['the install answers an error', { install: { error: 'AddOns folder not found: D' } }, true, [
      'chip:world_buffs:on', 'line:-:Installing World Buffs…', saved({ crafting: true, world_buffs: true }),
      `install:${DIR}:anniversary`, "line:err:Couldn't update World Buffs: AddOns folder not found: D", ...reload]],
    ['the install sends the module to CurseForge',
      { install: { installed: [], publicGuidance: [{ provider: 'CurseForge', folder: 'Q_WB' }] } }, true, [
        'chip:world_buffs:on', 'line:-:Installing World Buffs…', saved({ crafting: true, world_buffs: true }),
        `install:${DIR}:anniversary`, 'line:-:Install or update with CurseForge: Q_WB', ...reload]],
    ['the reload fails: the outcome stays, the list is unavailable', { install: { installed: ['Q_WB'] } }, true, [
      'chip:world_buffs:on', 'line:-:Installing World Buffs…', saved({ crafting: true, world_buffs: true }),
      `install:${DIR}:anniversary`, 'line:ok:Installed World Buffs · settings are kept even when you turn one off',
      'dir:anniversary', `status:${DIR}:anniversary`, 'empty:Module list unavailable — the companion may not be running. |retry'],
    (r) => { r.script.status = fails('failed to launch daemon: program not found'); }],
  ];
  for (const [name, options, on, expected, beforeToggle, id = 'world_buffs'] of cases) {
    test(name, async () => {
      const r = await loaded(options);
      beforeToggle?.(r);
      await r.flow.toggle(r.row(id), on);
      assert.deepEqual(withoutIcons(r.log), expected);
    });
  }

  test('no folder known: saved, and the line says the install waits for the folder', async () => {
    const r = await loaded({ dirs: [null] });
    await r.flow.toggle({ id: 'm', name: 'M', checked: false, interactive: true }, true);
    assert.deepEqual(withoutIcons(r.log).slice(0, 5), [
      'dir:anniversary', 'chip:m:on', 'line:-:Installing M…', 'write:{"modules":{}}', `line:-:${SAVED_WITHOUT_FOLDER_TEXT}`,
    ]);
    assert.equal(r.log.some((entry) => entry.startsWith('install:')), false);
  });

  test('Classic Era: the selection goes inside the profiles map read for the update', async () => {
    const r = await loaded({ profile: 'classic_era', dirs: [ERA_DIR] });
    await r.flow.toggle(r.row('era_buffs'), true);
    const write = r.log.find((entry) => entry.startsWith('write:'));
    assert.deepEqual(JSON.parse(write.slice('write:'.length)), {
      profiles: { classic_era: { savedVariablesPath: 'x', modules: { era_buffs: true } } },
    });
    assert.ok(r.log.indexOf('readForUpdate') < r.log.indexOf(write));
    assert.ok(r.log.includes(`install:${ERA_DIR}:classic_era`));
  });

  test('Classic Era over an unreadable config: nothing written, nothing installed', async () => {
    const r = await loaded({ profile: 'classic_era', dirs: [ERA_DIR], readForUpdate: fails('config.json is not valid JSON') });
    await r.flow.toggle(r.row('era_buffs'), true);
    assert.deepEqual(r.lines(), ['line:-:Installing Era Buffs…', "line:err:Couldn't update Era Buffs: config.json is not valid JSON"]);
    assert.equal(r.log.some((entry) => /^(write|install):/.test(entry)), false);
  });

  test('a second switch or a Reinstall while one runs is refused; after it, a switch runs again', async () => {
    const install = held();
    const r = await loaded({ install });
    const first = r.flow.toggle(r.row('world_buffs'), true);
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(r.log.at(-1), `install:${DIR}:anniversary`);
    const crafting = r.row('crafting');
    await r.flow.toggle(crafting, false);
    await r.flow.reinstall(crafting);
    assert.deepEqual(r.log.slice(-1), ['putBack:crafting:true'], 'put back, and no Reinstall line');
    assert.equal(crafting.checked, true);
    install.resolve({ installed: ['Q_WB'] });
    await first;
    assert.equal(r.log.filter((entry) => entry.startsWith('write:')).length, 1);

    r.script.install = { removed: ['Q_Crafting'] };
    await r.flow.toggle(r.row('crafting'), false);
    assert.equal(r.lines().at(-1), 'line:ok:Removed Crafting · settings are kept even when you turn one off');
  });
});

describe('Reinstall', () => {
  const reload = ['dir:anniversary', `status:${DIR}:anniversary`, LIST];
  const cases = [
    ['installed again', { installed: ['Q_Crafting'] }, ['line:ok:Reinstalled Crafting']],
    ['the install fails to run', fails('failed to launch daemon: program not found'), ['line:err:failed to launch daemon: program not found']],
    ['the install answers an error', { error: { code: 'EACCES' } }, ['line:err:{"code":"EACCES"}']],
    ['guidance', { publicGuidance: [{ provider: 'CurseForge', folder: 'QMeter' }] }, ['line:-:Install or update with CurseForge: QMeter']],
  ];
  for (const [name, install, outcome] of cases) {
    test(name, async () => {
      const r = await loaded({ install });
      await r.flow.reinstall(r.row('crafting'));
      assert.deepEqual(withoutIcons(r.log), [
        'line:-:Reinstalling Crafting…', `install:${DIR}:anniversary`, ...outcome, ...reload,
      ]);
    });
  }

  test('no folder: nothing runs, nothing is said, nothing reloads', async () => {
    const r = await loaded({ dirs: [null] });
    await r.flow.reinstall({ id: 'm', name: 'M' });
    assert.deepEqual(r.log, ['dir:anniversary']);
  });
});
