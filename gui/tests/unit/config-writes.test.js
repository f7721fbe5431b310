// Every write the page makes to config.json, through its real code path over
// the fake shell, on a file the daemon wrote in its own way: a byte-order
// mark, odd spacing, a 64-bit id, 1e400, deep nesting. Every byte outside
// the member the patch names stays as it was.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createBridge } from '../../src/lib/host/bridge.js';
import { createEraAddRunner } from '../../src/lib/flows/classic-era-setup/era-add-runner.js';
import { profileModulesPatch } from '../../src/lib/model/profiles.js';
import { runFindStep } from '../../src/lib/wizard/wizard-find-step.js';
import { createFakeShellApi } from '../support/fake-shell-api.js';

const ANN = 'C:\\WoW\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua';
const ANN_ALT = 'C:\\WoW\\_anniversary_\\WTF\\Account\\ALT\\SavedVariables\\Quorvane.lua';
const ERA = 'C:\\WoW\\_classic_era_\\WTF\\Account\\MAIN\\SavedVariables\\QuorvaneEra.lua';
const j = JSON.stringify;
const DEEP = `${'['.repeat(300)}{"x": 1e400}${']'.repeat(300)}`;
const ANNIVERSARY_ENTRY = `{"savedVariablesPath": ${j(ANN)}, "accounts": [ {"savedVariablesPath": ${j(ANN)}} ],  "paired": true, "manageAddons": true, "modules": {}, "daemonSeq": 98765432109876543210}`;
const ERA_ENTRY = `{ "paired" : true, "big": -1e400, "modules": {"core": true}, "accounts": [] }`;

// The daemon's file, member by member: [key, value text].
const MEMBERS = [
  ['paired', 'true'],
  ['guildId', '1234567890123456789'],
  ['limit', '1e400'],
  ['deep', DEEP],
  ['savedVariablesPath', j(ANN)],
  ['modules', '{ "core":true , "crafting" :false }'],
  ['profiles', `{\n\t\t"anniversary": ${ANNIVERSARY_ENTRY},\n\t\t"classic_era":${ERA_ENTRY}\n\t}`],
];
const FILE = `\ufeff{\n\t${MEMBERS.map(([k, v]) => `${j(k)} :${v}`).join(' ,\n\t')}\n}\r\n`;

// The file's text before and after the value of the member `key`.
function around(key) {
  const i = MEMBERS.findIndex(([k]) => k === key);
  const start = FILE.indexOf(`${j(key)} :`) + j(key).length + 2;
  return { before: FILE.slice(0, start), after: FILE.slice(start + MEMBERS[i][1].length) };
}

// The written value text of `key`, after checking every other byte stayed.
function patchedValue(written, key) {
  const { before, after } = around(key);
  assert.ok(written.startsWith(before), `the bytes before ${key} stay`);
  assert.ok(written.endsWith(after), `the bytes after ${key} stay`);
  return written.slice(before.length, written.length - after.length);
}

function setup(run = {}) {
  const state = { text: FILE, writes: [] };
  const fake = createFakeShellApi({
    handlers: {
      read_config: () => state.text,
      write_config: ({ json }) => { state.text = json; state.writes.push(json); return null; },
      run_daemon: ({ args }) => {
        const answer = run[args[0]];
        if (!answer) throw `unexpected ${args.join(' ')}`;
        return j(answer(args));
      },
    },
  });
  return { state, bridge: createBridge({ getShell: () => fake.shell }) };
}

describe('every page write keeps the daemon\'s bytes', () => {
  test('Settings: the update channel is appended in the file\'s own style', async () => {
    const { state, bridge } = setup();
    await bridge.writeConfig({ channel: 'dev' });
    assert.equal(state.text, FILE.replace('\n}\r\n', ' ,\n\t"channel" :"dev"\n}\r\n'));
    await bridge.writeConfig({ channel: 'release' });
    assert.equal(state.text, FILE.replace('\n}\r\n', ' ,\n\t"channel" :"release"\n}\r\n'), 'and replaced in place');
  });

  test('Modules, default profile: only the selection changes', async () => {
    const { state, bridge } = setup();
    await bridge.writeConfig(profileModulesPatch(null, 'anniversary', { core: true, crafting: true }));
    assert.equal(patchedValue(state.text, 'modules'), '{ "core":true , "crafting" :true }');
  });

  test('Modules, another profile: only that profile\'s selection changes', async () => {
    const { state, bridge } = setup();
    const config = await bridge.readConfigForUpdate();
    await bridge.writeConfig(profileModulesPatch(config, 'classic_era', { core: true, world_buffs: true }));
    assert.equal(patchedValue(state.text, 'profiles'),
      `{\n\t\t"anniversary": ${ANNIVERSARY_ENTRY},\n\t\t"classic_era":${ERA_ENTRY.replace('{"core": true}', '{"core": true,"world_buffs": true}')}\n\t}`);
  });

  test('the wizard\'s find step: the accounts are rebuilt, the rest of the profile stays', async () => {
    const { state, bridge } = setup({ 'detect-wow': () => ({ candidates: [ANN, ANN_ALT], entries: [{ path: ANN }, { path: ANN_ALT }] }) });
    const view = { el: () => ({}), choose: async () => 'confirm', busy: () => {} };
    assert.deepEqual(await runFindStep({ bridge, view, session: { rememberFoundWow: () => {} } }), { skipped: [] });
    assert.equal(state.writes.length, 1);
    // The patch names the top-level primary path too; it is unchanged, so
    // everything before the profiles stays.
    const profiles = patchedValue(state.text, 'profiles');
    assert.equal(profiles, `{\n\t\t"anniversary": ${ANNIVERSARY_ENTRY.replace(
      `[ {"savedVariablesPath": ${j(ANN)}} ]`, `[ {"savedVariablesPath": ${j(ANN)}}, {"savedVariablesPath":${j(ANN_ALT)}} ]`)},\n\t\t"classic_era":${ERA_ENTRY}\n\t}`);
  });

  test('Add Classic Era: the Classic Era entry is rebuilt around the daemon\'s fields', async () => {
    const { state, bridge } = setup({
      'detect-wow': () => ({ candidates: [ANN], era: [{ primary: ERA, files: { 'QuorvaneEra.lua': true } }] }),
      'install-addons': () => ({ ok: true, installed: ['QuorvaneEra'] }),
    });
    const states = [];
    const flow = createEraAddRunner({ bridge, onState: (s) => states.push(s) });
    await flow.start();
    await flow.confirm();
    assert.deepEqual(states.at(-1), { step: 'done', skipped: [] });
    const profiles = patchedValue(state.text, 'profiles');
    assert.ok(profiles.startsWith(`{\n\t\t"anniversary": ${ANNIVERSARY_ENTRY},\n\t\t"classic_era":{ "paired" : true, "big": -1e400, "modules": {"core": true}, "accounts": [{"savedVariablesPath":`),
      profiles);
    assert.deepEqual(JSON.parse(profiles).classic_era,
      { paired: true, big: -Infinity, modules: { core: true }, accounts: [{ savedVariablesPath: ERA }], savedVariablesPath: ERA, manageAddons: true });
  });
});
