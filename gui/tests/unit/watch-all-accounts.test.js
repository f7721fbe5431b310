import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  configuredAccountPaths,
  installRootOf,
  reconcileWatchAllAccounts,
  resolveStubOutcome,
  watchAllAccountsPatch,
  watchAllSummary,
} from '../../src/lib/model/watch-all-accounts.js';

const A1 = 'C:\\WoW\\_anniversary_\\WTF\\Account\\ONE\\SavedVariables\\Quorvane.lua';
const A2 = 'C:\\WoW\\_anniversary_\\WTF\\Account\\TWO\\SavedVariables\\Quorvane.lua';
const A3 = 'D:\\Games\\WoW\\_anniversary_\\WTF\\Account\\ONE\\SavedVariables\\Quorvane.lua';
const E1 = 'C:\\WoW\\_classic_era_\\WTF\\Account\\ONE\\SavedVariables\\QuorvaneEra.lua';

describe('configuredAccountPaths', () => {
  const cases = [
    ['accounts list', { profiles: { anniversary: { accounts: [{ savedVariablesPath: A1 }, { savedVariablesPath: '' }, {}, { savedVariablesPath: A2 }] } } }, 'anniversary', [A1, A2]],
    ['empty accounts list falls back to the entry path', { savedVariablesPath: A2, profiles: { anniversary: { accounts: [], savedVariablesPath: A1 } } }, 'anniversary', [A1]],
    ['then to the top-level path for anniversary', { savedVariablesPath: A2, profiles: { anniversary: { accounts: [] } } }, 'anniversary', [A2]],
    ['top-level path without profiles', { savedVariablesPath: A1 }, undefined, [A1]],
    ['no top-level fallback for other profiles', { savedVariablesPath: A1, profiles: { classic_era: {} } }, 'classic_era', []],
    ['classic era entry path', { profiles: { classic_era: { savedVariablesPath: E1 } } }, 'classic_era', [E1]],
    ['accounts not a list', { profiles: { anniversary: { accounts: 'x', savedVariablesPath: A1 } } }, 'anniversary', [A1]],
    ['missing configuration', null, 'anniversary', []],
  ];
  for (const [name, config, profile, paths] of cases) {
    test(name, () => assert.deepEqual(configuredAccountPaths(config, profile), paths));
  }
});

describe('install roots and the confirm summary', () => {
  const roots = [
    [A1, 'c:/wow'],
    ['/home/me/Games/WoW/_classic_era_/WTF/Account/X/SavedVariables/QuorvaneEra.lua', '/home/me/games/wow'],
    ['_anniversary_/WTF/Account/X/f.lua', null],
    ['WTF/Account/X/f.lua', null],
    ['C:\\no\\wtf\\here.lua', null],
    [42, null],
  ];
  for (const [path, root] of roots) {
    test(`installRootOf ${path}`, () => assert.equal(installRootOf(path), root));
  }

  const summaries = [
    [[A1, A2, A3, '', null], { count: 3, installs: 2 }],
    [['_x_/WTF/a', '_y_/WTF/b', A1], { count: 3, installs: 3 }],
    [[], { count: 0, installs: 0 }],
    [undefined, { count: 0, installs: 0 }],
  ];
  for (const [paths, summary] of summaries) {
    test(`watchAllSummary ${JSON.stringify(paths)}`, () => assert.deepEqual(watchAllSummary(paths), summary));
  }
});

describe('reconcileWatchAllAccounts', () => {
  const config = { profiles: { anniversary: { accounts: [{ savedVariablesPath: A2 }] } } };

  test('the configured primary stays in slot 0, new accounts follow in detected order', () => {
    assert.deepEqual(reconcileWatchAllAccounts(config, 'anniversary', [A1, A3]), {
      accounts: [{ savedVariablesPath: A2 }, { savedVariablesPath: A1 }, { savedVariablesPath: A3 }],
      savedVariablesPath: A2,
    });
  });

  test('paths that differ only in case or slashes add nothing; the configured text stays', () => {
    const detected = [A2.toUpperCase(), A2.replaceAll('\\', '/'), ''];
    assert.deepEqual(reconcileWatchAllAccounts(config, 'anniversary', detected).accounts, [{ savedVariablesPath: A2 }]);
  });

  test('nothing configured nor detected', () => {
    assert.deepEqual(reconcileWatchAllAccounts(null, 'classic_era', null), { accounts: [], savedVariablesPath: null });
  });
});

describe('resolveStubOutcome', () => {
  const cases = [
    [
      'fresh setup, primary failed',
      [{ path: 'a', stubOk: false }, { path: 'b', stubOk: true }],
      true,
      { proceed: false, paths: ['b'], skipped: ['a'], reason: 'primary_failed' },
    ],
    [
      'existing setup, an extra account failed',
      [{ path: 'a' }, { path: 'b', stubOk: false }],
      false,
      { proceed: true, paths: ['a'], skipped: ['b'], reason: null },
    ],
    [
      'existing setup, first entry failed but others ready',
      [{ path: 'a', stubOk: false }, { path: 'b' }],
      false,
      { proceed: true, paths: ['b'], skipped: ['a'], reason: null },
    ],
    ['all failed, fresh', [{ path: 'a', stubOk: false }], true, { proceed: false, paths: [], skipped: ['a'], reason: 'all_failed' }],
    ['all failed, existing', [{ path: 'a', stubOk: false }], false, { proceed: false, paths: [], skipped: ['a'], reason: 'all_failed' }],
    ['absent entries are ignored', [null, { path: 'a', stubOk: true }, undefined], true, { proceed: true, paths: ['a'], skipped: [], reason: null }],
    ['no entries', [], true, { proceed: false, paths: [], skipped: [], reason: 'all_failed' }],
  ];
  for (const [name, entries, fresh, outcome] of cases) {
    test(name, () => assert.deepEqual(resolveStubOutcome(entries, fresh), outcome));
  }
});

describe('watchAllAccountsPatch', () => {
  test('anniversary: entry rebuilt with defaults, siblings kept, top-level path set', () => {
    const config = {
      paired: true,
      savedVariablesPath: A1,
      endpoint: 'https://guild.example',
      profiles: { classic_era: { paired: true, savedVariablesPath: E1 } },
    };
    assert.deepEqual(watchAllAccountsPatch(config, 'anniversary', [A2]), {
      profiles: {
        classic_era: { paired: true, savedVariablesPath: E1 },
        anniversary: {
          savedVariablesPath: A1,
          accounts: [{ savedVariablesPath: A1 }, { savedVariablesPath: A2 }],
          manageAddons: true,
          modules: {},
          paired: false,
        },
      },
      savedVariablesPath: A1,
    });
  });

  test('classic era: other fields kept, paired carried over, no top-level field', () => {
    const entry = { paired: true, manageAddons: false, modules: { core: true }, note: 'daemon' };
    const patch = watchAllAccountsPatch({ profiles: { classic_era: entry } }, 'classic_era', [E1]);
    assert.deepEqual(patch, {
      profiles: {
        classic_era: {
          paired: true,
          manageAddons: false,
          modules: { core: true },
          note: 'daemon',
          savedVariablesPath: E1,
          accounts: [{ savedVariablesPath: E1 }],
        },
      },
    });
  });

  test('a new classic era entry is not paired, a non-boolean paired becomes false', () => {
    assert.equal(watchAllAccountsPatch({}, 'classic_era', [E1]).profiles.classic_era.paired, false);
    const odd = { profiles: { classic_era: { paired: 'yes', manageAddons: null, modules: null } } };
    const entry = watchAllAccountsPatch(odd, 'classic_era', []).profiles.classic_era;
    assert.deepEqual(
      { paired: entry.paired, manageAddons: entry.manageAddons, modules: entry.modules, path: entry.savedVariablesPath },
      { paired: false, manageAddons: true, modules: {}, path: null },
    );
  });
});
