import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  flavorFriendlyName, formatWowPath, hasAnyConfiguredWowPath, isAnniversaryCandidate, isEraCandidate,
} from '../../src/lib/model/wow-path.js';

const WIN = 'C:\\Games\\World of Warcraft\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua';

describe('flavorFriendlyName', () => {
  const cases = [
    ['_anniversary_', 'Anniversary (TBC)'],
    ['_classic_era_', 'Classic Era'],
    ['_classic_', 'Classic Progression'],
    ['_retail_', 'Retail'],
    ['_classic_ptr_', 'Classic Ptr'],
    ['_beta_', 'Beta'],
    ['plain', 'Plain'],
    ['___', '___'],
    ['', null],
    [null, null],
  ];
  for (const [flavor, expected] of cases) {
    test(`${JSON.stringify(flavor)} -> ${JSON.stringify(expected)}`, () => {
      assert.equal(flavorFriendlyName(flavor), expected);
    });
  }
});

describe('formatWowPath', () => {
  test('a Windows path gives its flavour and account', () => {
    assert.deepEqual(formatWowPath({ savedVariablesPath: WIN }), {
      present: true, path: WIN, flavor: '_anniversary_', flavorName: 'Anniversary (TBC)', account: 'MAIN',
    });
  });

  test('a configured path that does not parse is still present', () => {
    assert.deepEqual(formatWowPath({ savedVariablesPath: 'Quorvane.lua' }), {
      present: true, path: 'Quorvane.lua', flavor: null, flavorName: null, account: null,
    });
    const noAccount = formatWowPath({ savedVariablesPath: '/g/_classic_era_/WTF/Config.wtf' });
    assert.deepEqual([noAccount.flavorName, noAccount.account], ['Classic Era', null]);
  });

  test('the last WTF segment counts', () => {
    const path = '/WTF/x/_retail_/WTF/Account/ALT/SavedVariables/Quorvane.lua';
    assert.deepEqual([formatWowPath({ savedVariablesPath: path }).flavor, formatWowPath({ savedVariablesPath: path }).account], ['_retail_', 'ALT']);
  });

  for (const config of [null, {}, { savedVariablesPath: '' }, { savedVariablesPath: 7 }]) {
    test(`no path: ${JSON.stringify(config)}`, () => {
      assert.deepEqual(formatWowPath(config), { present: false, path: null, flavor: null, flavorName: null, account: null });
    });
  }
});

describe('isAnniversaryCandidate', () => {
  const cases = [
    [WIN, true],
    ['/g/_anniversary_/WTF/Account/A/SavedVariables/Quorvane.lua', true],
    ['/g/_anniversary_old/WTF/Account/A/SavedVariables/Quorvane.lua', false],
    ['/g/x_anniversary_/WTF/Account/A/SavedVariables/Quorvane.lua', false],
    ['/g/_classic_era_/WTF/Account/A/SavedVariables/QuorvaneEra.lua', false],
    ['_anniversary_/WTF', false],
    ['/g/_anniversary_', false],
    [null, false],
  ];
  for (const [path, expected] of cases) {
    test(`${path} -> ${expected}`, () => assert.equal(isAnniversaryCandidate(path), expected));
  }
});

describe('hasAnyConfiguredWowPath', () => {
  const cases = [
    [null, false],
    [{}, false],
    [{ savedVariablesPath: '' }, false],
    [{ savedVariablesPath: WIN }, true],
    [{ profiles: { classic_era: { savedVariablesPath: '/e' } } }, true],
    [{ profiles: { classic_era: { savedVariablesPath: null }, anniversary: 'x' } }, false],
    [{ profiles: [] }, false],
  ];
  for (const [config, expected] of cases) {
    test(`${JSON.stringify(config)} -> ${expected}`, () => assert.equal(hasAnyConfiguredWowPath(config), expected));
  }
});

describe('isEraCandidate', () => {
  const cases = [
    ['C:\\WoW\\_classic_era_\\WTF\\Account\\A\\SavedVariables\\QuorvaneEra.lua', true],
    ['/g/_classic_era_/WTF/Account/A/SavedVariables/QuorvaneEra.lua', true],
    ['/g/_classic_era_x/WTF/Account/A/SavedVariables/QuorvaneEra.lua', false],
    ['/g/_anniversary_/WTF/Account/A/SavedVariables/QuorvaneEra.lua', false],
    ['_classic_era_/WTF', false],
    [undefined, false],
  ];
  for (const [path, expected] of cases) test(`${path} -> ${expected}`, () => assert.equal(isEraCandidate(path), expected));
});
