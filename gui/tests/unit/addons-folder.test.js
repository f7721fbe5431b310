import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { addonsDirForProfile, resolveAddonsDir } from '../../src/lib/host/addons-folder.js';
import { createSession } from '../../src/lib/model/session.js';

describe('addonsDirForProfile', () => {
  const ANNI = 'C:\\WoW\\_anniversary_\\WTF\\Account\\A\\SavedVariables\\Quorvane.lua';
  const ERA = '/games/wow/_classic_era_/WTF/Account/B/SavedVariables/QuorvaneEra.lua';
  const config = { savedVariablesPath: ANNI, profiles: { classic_era: { savedVariablesPath: ERA }, broken: 'x' } };
  const cases = [
    ['default profile from the config', config, undefined, null, 'C:\\WoW\\_anniversary_\\Interface\\AddOns'],
    ['anniversary by name', config, 'anniversary', null, 'C:\\WoW\\_anniversary_\\Interface\\AddOns'],
    ['the folder the wizard remembered wins', config, 'anniversary', 'D:\\Picked\\Interface\\AddOns', 'D:\\Picked\\Interface\\AddOns'],
    ['another profile never takes the remembered folder', config, 'classic_era', 'D:\\Picked', '/games/wow/_classic_era_/Interface/AddOns'],
    ['a profile without a slice', config, 'broken', null, null],
    ['a profile not configured', config, 'retail', null, null],
    ['no config', null, undefined, null, null],
    ['a path without WTF', { savedVariablesPath: 'C:\\elsewhere\\file.lua' }, undefined, null, null],
  ];
  for (const [name, cfg, profile, remembered, dir] of cases) {
    test(name, () => assert.equal(addonsDirForProfile(cfg, profile, remembered), dir));
  }
});

describe('resolveAddonsDir', () => {
  const ANNI = 'C:\\WoW\\_anniversary_\\WTF\\Account\\A\\SavedVariables\\Quorvane.lua';

  function reader(answer) {
    const calls = [];
    const readConfig = async () => {
      calls.push('read_config');
      if (answer instanceof Error) throw answer.message;
      return answer;
    };
    return { calls, readConfig };
  }

  test('the folder the find step remembered is used without reading the config', async () => {
    const session = createSession();
    session.rememberFoundWow({ addonsDir: '/picked/Interface/AddOns', profile: 'anniversary' });
    const { calls, readConfig } = reader({ savedVariablesPath: ANNI });
    assert.equal(await resolveAddonsDir({ session, readConfig }), '/picked/Interface/AddOns');
    assert.equal(await resolveAddonsDir({ session, readConfig }, 'anniversary'), '/picked/Interface/AddOns');
    assert.deepEqual(calls, []);
    assert.equal(await resolveAddonsDir({ session, readConfig }, 'classic_era'), null, 'another game never takes it');
    assert.deepEqual(calls, ['read_config']);
  });

  test('without a remembered folder the config decides; a failed read counts as none', async () => {
    const session = createSession();
    assert.equal(await resolveAddonsDir({ session, ...reader({ savedVariablesPath: ANNI }) }), 'C:\\WoW\\_anniversary_\\Interface\\AddOns');
    assert.equal(await resolveAddonsDir({ session, ...reader(new Error('APPDATA: environment variable not found')) }), null);
  });
});
