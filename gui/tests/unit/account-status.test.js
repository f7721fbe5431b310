import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  accountRowPresentation,
  accountRows,
  accountSlicesFor,
  accountStatusKey,
  acctKeyFromPath,
  deriveAlertTones,
  isDormantNoDbSlice,
  isReportedSlice,
  pathFingerprint,
  worstReportedAccount,
} from '../../src/lib/model/account-status.js';

const NOW = 1_800_000_000;
const at = { nowSec: NOW };

const C_ACC = 'C:\\WoW\\_anniversary_\\WTF\\Account\\ACC\\SavedVariables\\Quorvane.lua';
const D_ACC = 'D:\\Other\\_anniversary_\\WTF\\Account\\ACC\\SavedVariables\\Quorvane.lua';
const C_TWO = 'C:\\WoW\\_anniversary_\\WTF\\Account\\TWO\\SavedVariables\\Quorvane.lua';

describe('account keys', () => {
  const ids = [
    [C_ACC, 'ACC'],
    ['/x/_classic_era_/WTF/Account/Mine/SavedVariables/QuorvaneEra.lua', 'Mine'],
    ['/x/WTF/Account/old/WTF/Account/new/SavedVariables/f.lua', 'new'],
    ['/x/WTF/Account', ''],
    ['/x/WTF/Accounts/A/f.lua', ''],
    ['/x/wtf/Account/A/f.lua', ''],
    ['', ''],
    [null, ''],
  ];
  for (const [path, id] of ids) {
    test(`acctKeyFromPath ${path}`, () => assert.equal(acctKeyFromPath(path), id));
  }

  // Reference values of 32-bit FNV-1a over UTF-16 code units.
  const fingerprints = [
    ['', '811c9dc5'],
    ['a', 'e40c292c'],
    ['foobar', 'bf9cf968'],
    ['é', '6c0b6c44'],
    ['x😀', '71c60a4a'],
    [C_ACC, '91630152'],
    ['c:/wow/_anniversary_/wtf/account/acc/savedvariables/quorvane.lua', '91630152'],
    [D_ACC, '7c69e960'],
    ['c:/wow/_anniversary_/wtf/account/acc/savedvariables/q53.lua', '00d2ac94'],
  ];
  for (const [path, hash] of fingerprints) {
    test(`pathFingerprint ${JSON.stringify(path)}`, () => assert.equal(pathFingerprint(path), hash));
  }

  const statusKeys = [
    [C_ACC, false, 'ACC'],
    [C_ACC, true, 'ACC@91630152'],
    [D_ACC, true, 'ACC@7c69e960'],
    ['/no/account/here.lua', true, ''],
  ];
  for (const [path, duplicate, key] of statusKeys) {
    test(`accountStatusKey ${path} ${duplicate}`, () => assert.equal(accountStatusKey(path, duplicate), key));
  }
});

describe('slices', () => {
  const dormant = { connected: false, lastError: 'no_db', lastSyncAt: null, eventsSyncedTotal: 0 };
  const cases = [
    ['dormant no_db', dormant, true, false, { tone: 'idle', label: 'No recent game data' }],
    ['no_db after a sync', { ...dormant, lastSyncAt: NOW - 99 }, false, true, { tone: 'err', label: 'Error' }],
    ['no_db with events', { ...dormant, eventsSyncedTotal: 4 }, false, true, { tone: 'err', label: 'Error' }],
    ['no_db with a watermark', { ...dormant, watermark: 12 }, false, true, { tone: 'err', label: 'Error' }],
    ['no_db while connected', { ...dormant, connected: true }, false, true, { tone: 'err', label: 'Error' }],
    ['fresh seeded slice', { connected: false, lastSyncAt: null, lastError: null, eventsSyncedTotal: 0 }, false, false, { tone: 'idle', label: 'Idle' }],
    ['connected and synced', { connected: true, lastSyncAt: NOW - 5 }, false, true, { tone: 'ok', label: 'All good' }],
    ['not an object', 'ACC', false, false, { tone: 'idle', label: 'Not yet reported' }],
    ['null', null, false, false, { tone: 'idle', label: 'Not yet reported' }],
  ];
  for (const [name, slice, dormantExpected, reported, presentation] of cases) {
    test(name, () => {
      assert.equal(isDormantNoDbSlice(slice), dormantExpected);
      assert.equal(isReportedSlice(slice), reported);
      assert.deepEqual(accountRowPresentation(slice), presentation);
    });
  }

  test('a row never reads as stale', () => {
    assert.deepEqual(accountRowPresentation({ connected: true, lastSyncAt: 1, updatedAt: 1 }), { tone: 'ok', label: 'All good' });
  });

  test('accountSlicesFor takes only plain objects', () => {
    const accounts = { ACC: { connected: true } };
    assert.equal(accountSlicesFor({ profiles: { anniversary: { accounts } } }), accounts);
    for (const status of [null, { profiles: [] }, { profiles: { anniversary: [] } }, { profiles: { anniversary: { accounts: [] } } }]) {
      assert.deepEqual(accountSlicesFor(status, 'anniversary'), {});
    }
  });
});

describe('accountRows', () => {
  test('duplicate account ids get fingerprinted status keys; a lone one the bare id', () => {
    const config = {
      profiles: {
        anniversary: {
          accounts: [{ savedVariablesPath: C_ACC }, { savedVariablesPath: D_ACC }, { savedVariablesPath: C_TWO }, { savedVariablesPath: '/odd.lua' }],
        },
      },
    };
    const slice = { connected: true };
    const status = { profiles: { anniversary: { accounts: { 'ACC@7c69e960': slice, ACC: { connected: false }, TWO: 'junk' } } } };
    assert.deepEqual(accountRows(config, status, 'anniversary'), [
      { key: 'ACC', statusKey: 'ACC@91630152', path: C_ACC, isPrimary: true, slice: null },
      { key: 'ACC', statusKey: 'ACC@7c69e960', path: D_ACC, isPrimary: false, slice },
      { key: 'TWO', statusKey: 'TWO', path: C_TWO, isPrimary: false, slice: null },
      { key: '#4', statusKey: '', path: '/odd.lua', isPrimary: false, slice: null },
    ]);
  });

  test('legacy single path and missing inputs', () => {
    assert.deepEqual(accountRows({ savedVariablesPath: C_TWO }, null), [
      { key: 'TWO', statusKey: 'TWO', path: C_TWO, isPrimary: true, slice: null },
    ]);
    assert.deepEqual(accountRows(null, null, 'classic_era'), []);
  });
});

describe('worstReportedAccount', () => {
  test('the first of the worst tone wins, judged with the daemon-wide clock', () => {
    const status = {
      updatedAt: NOW - 700,
      profiles: {
        anniversary: {
          accounts: {
            fresh: { connected: false, lastSyncAt: null, lastError: null, eventsSyncedTotal: 0 },
            A: { connected: true, lastSyncAt: NOW - 800 },
            B: { connected: true, lastSyncAt: NOW - 900 },
          },
        },
      },
    };
    const worst = worstReportedAccount(status, 'anniversary', at);
    assert.equal(worst.key, 'A');
    assert.equal(worst.headline.tone, 'warn', 'stale through the top-level updatedAt');
  });

  test('none reported', () => {
    assert.equal(worstReportedAccount({ profiles: { anniversary: { accounts: { A: { connected: false } } } } }), null);
    assert.equal(worstReportedAccount(null), null);
  });
});

describe('deriveAlertTones', () => {
  const okTop = { connected: true, lastSyncAt: NOW - 10, updatedAt: NOW };
  const errAccounts = { anniversary: { accounts: { A: { connected: true, lastSyncAt: NOW - 10 }, B: { connected: false, lastError: 'token revoked' } } } };
  const cases = [
    {
      name: 'paired install, only reported account in error',
      status: { ...okTop, profiles: errAccounts },
      config: { paired: true },
      tones: { dotTone: 'err', alarmTone: 'err', alarmError: 'token revoked', attentionTone: 'err' },
    },
    {
      name: 'same, unpaired: attention stays at the actionable rollup',
      status: { ...okTop, profiles: errAccounts },
      config: { paired: false },
      tones: { dotTone: 'err', alarmTone: 'err', alarmError: 'token revoked', attentionTone: 'ok' },
    },
    {
      name: 'top-level error wins the corroboration',
      status: { ...okTop, lastError: 'server down', profiles: errAccounts },
      config: { paired: true },
      tones: { dotTone: 'err', alarmTone: 'err', alarmError: 'server down', attentionTone: 'err' },
    },
    {
      name: 'dormant account never worsens a tone',
      status: { ...okTop, profiles: { anniversary: { accounts: { A: { lastError: 'no_db', eventsSyncedTotal: 0 } } } } },
      config: { paired: true },
      tones: { dotTone: 'ok', alarmTone: 'ok', alarmError: null, attentionTone: 'ok' },
    },
    {
      name: 'null status, paired',
      status: null,
      config: { paired: true },
      tones: { dotTone: 'idle', alarmTone: 'idle', alarmError: null, attentionTone: 'idle' },
    },
    {
      name: 'null status, not paired',
      status: null,
      config: null,
      tones: { dotTone: 'idle', alarmTone: 'idle', alarmError: null, attentionTone: 'ok' },
    },
    {
      name: 'classic era problem shows on the dot only when never paired',
      status: { ...okTop, profiles: { classic_era: { connected: false, lastError: 'x' } } },
      config: { paired: true, profiles: { classic_era: {} } },
      tones: { dotTone: 'err', alarmTone: 'ok', alarmError: null, attentionTone: 'ok' },
    },
  ];
  for (const { name, status, config, tones } of cases) {
    test(name, () => assert.deepEqual(deriveAlertTones(status, config, at), tones));
  }
});
