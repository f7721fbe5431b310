import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  actionableRollupTone,
  anyProfilePaired,
  configSliceFor,
  createProfileState,
  daemonSupportsProfiles,
  profileLabel,
  profileModulesPatch,
  profileTabs,
  rollupTone,
  statusSliceFor,
  worseTone,
} from '../../src/lib/model/profiles.js';

const NOW = 1_800_000_000;
const at = { nowSec: NOW };

// Tones of the slices below: connected+synced is ok, disconnected is idle,
// an error is err.
const OK = { connected: true, lastSyncAt: NOW - 10, updatedAt: NOW };
const IDLE_SLICE = { connected: false };
const ERR_SLICE = { connected: false, lastError: 'server refused' };

describe('profileLabel', () => {
  const cases = [
    ['anniversary', 'Anniversary (TBC)'],
    ['classic_era', 'Classic Era'],
    ['season_of_discovery', 'Season Of Discovery'],
    ['  _hardcore__mode_ ', 'Hardcore Mode'],
    ['wotlk_cLASSIC', 'Wotlk CLASSIC'],
    ['', ''],
  ];
  for (const [id, label] of cases) {
    test(JSON.stringify(id), () => assert.equal(profileLabel(id), label));
  }
});

describe('profile support and durable pairing', () => {
  const cases = [
    [null, null, false, false],
    [{ connected: true }, { paired: true }, false, false],
    [{ profiles: {} }, null, true, false],
    [null, { profiles: { classic_era: { paired: true } } }, true, true],
    [null, { profiles: { classic_era: { paired: 'true' } } }, true, false],
    [{ profiles: [] }, { profiles: 'x' }, false, false],
  ];
  for (const [status, config, supports, anyPaired] of cases) {
    test(`${JSON.stringify(status)} / ${JSON.stringify(config)}`, () => {
      assert.equal(daemonSupportsProfiles(status, config), supports);
      assert.equal(anyProfilePaired(config), anyPaired);
    });
  }
});

describe('profileTabs', () => {
  test('no profile support: no tabs', () => {
    assert.deepEqual(profileTabs({ connected: true }, { paired: true }, []), []);
  });

  test('profiles but no manifest: the Classic Era tab unconfigured until its entry exists', () => {
    assert.deepEqual(profileTabs(null, { profiles: {} }, []), [
      { id: 'anniversary', label: 'Anniversary (TBC)', configured: true },
      { id: 'classic_era', label: 'Classic Era', configured: false },
    ]);
    assert.deepEqual(profileTabs(null, { profiles: { classic_era: {} } }, null)[1], {
      id: 'classic_era',
      label: 'Classic Era',
      configured: true,
    });
  });

  test('manifest display names and order, then config and status ids without repeats', () => {
    const manifest = [
      { id: 'anniversary', displayName: 'TBC Anniversary' },
      { id: 'classic_era', displayName: 'Era' },
      { id: '', displayName: 'nameless' },
    ];
    const config = { profiles: { season_x: {}, classic_era: {} } };
    const status = { profiles: { anniversary: {}, hardcore: {} } };
    assert.deepEqual(profileTabs(status, config, manifest), [
      { id: 'anniversary', label: 'TBC Anniversary', configured: true },
      { id: 'classic_era', label: 'Era', configured: true },
      { id: 'season_x', label: 'Season X', configured: true },
      { id: 'hardcore', label: 'Hardcore', configured: false },
    ]);
  });

  test('the daemon answer object is read as its manifest list', () => {
    const tabs = profileTabs({ profiles: {} }, null, { profiles: [{ id: 'classic_era', displayName: 'Era' }] });
    assert.deepEqual(tabs.map((tab) => tab.label), ['Anniversary (TBC)', 'Era']);
  });
});

describe('slices', () => {
  const status = {
    updatedAt: NOW,
    daemonVersion: '2.0.0',
    addonVersion: '1.1',
    connected: true,
    profiles: {
      classic_era: { connected: false, lastSyncAt: 5, lastError: 'x', eventsSyncedTotal: 3, watermark: 9, healthState: 'ok', modules: {}, accounts: {} },
      broken: 'nope',
    },
  };

  test('the default profile is the status itself', () => {
    assert.equal(statusSliceFor(status, 'anniversary'), status);
    assert.equal(statusSliceFor(status), status);
    assert.equal(statusSliceFor(null, 'classic_era'), null);
  });

  test('another profile is status-shaped with the daemon-wide clock and versions', () => {
    assert.deepEqual(statusSliceFor(status, 'classic_era'), {
      connected: false,
      lastSyncAt: 5,
      lastError: 'x',
      eventsSyncedTotal: 3,
      watermark: 9,
      healthState: 'ok',
      modules: {},
      updatedAt: NOW,
      daemonVersion: '2.0.0',
      addonVersion: '1.1',
    });
    assert.equal(statusSliceFor(status, 'broken'), null);
    assert.equal(statusSliceFor(status, 'missing'), null);
  });

  test('configuration slices', () => {
    const config = { paired: true, profiles: { classic_era: { paired: false }, odd: [1] } };
    assert.equal(configSliceFor(config, 'anniversary'), config);
    assert.equal(configSliceFor(config, ''), config);
    assert.deepEqual(configSliceFor(config, 'classic_era'), { paired: false });
    assert.equal(configSliceFor(config, 'odd'), null);
    assert.equal(configSliceFor(undefined, 'classic_era'), null);
  });
});

describe('profileModulesPatch', () => {
  const config = {
    modules: { core: true },
    profiles: {
      anniversary: { modules: { core: true } },
      classic_era: { paired: true, modules: { core: true }, accounts: [{ savedVariablesPath: 'p' }] },
    },
  };

  test('the default profile writes the top-level selection only', () => {
    assert.deepEqual(profileModulesPatch(config, 'anniversary', { core: false }), { modules: { core: false } });
  });

  test('another profile gets the complete map with only its modules replaced', () => {
    const patch = profileModulesPatch(config, 'classic_era', { crafting: true });
    assert.deepEqual(patch, {
      profiles: {
        anniversary: { modules: { core: true } },
        classic_era: { paired: true, modules: { crafting: true }, accounts: [{ savedVariablesPath: 'p' }] },
      },
    });
    assert.deepEqual(config.profiles.classic_era.modules, { core: true }, 'input untouched');
  });

  test('a profile without an entry or a config without profiles', () => {
    assert.deepEqual(profileModulesPatch(null, 'classic_era', {}), { profiles: { classic_era: { modules: {} } } });
  });
});

describe('tones', () => {
  const pairs = [
    ['ok', 'idle', 'idle'],
    ['idle', 'ok', 'idle'],
    ['warn', 'err', 'err'],
    ['err', 'warn', 'err'],
    ['warn', 'warn', 'warn'],
    ['ok', 'bogus', 'ok'],
    ['bogus', 'ok', 'bogus'],
    ['bogus', 'idle', 'idle'],
  ];
  for (const [a, b, worse] of pairs) {
    test(`worseTone(${a}, ${b})`, () => assert.equal(worseTone(a, b), worse));
  }

  const rollups = [
    {
      name: 'no profiles map: the default tone, tray only when paired',
      status: { ...OK, lastError: 'down' },
      config: { paired: true },
      dot: 'err',
      tray: 'err',
    },
    { name: 'no profiles map, unpaired', status: { ...OK, lastError: 'down' }, config: { paired: false }, dot: 'err', tray: 'ok' },
    {
      name: 'idle Classic Era slice never paired: the dot shows it, the tray ignores it',
      status: { ...OK, profiles: { classic_era: IDLE_SLICE } },
      config: { paired: true, profiles: { classic_era: {} } },
      dot: 'idle',
      tray: 'ok',
    },
    {
      name: 'paired Classic Era slice in error lights both',
      status: { ...OK, profiles: { classic_era: ERR_SLICE } },
      config: { paired: true, profiles: { classic_era: { paired: true } } },
      dot: 'err',
      tray: 'err',
    },
    {
      name: 'Classic Era-only install: tray starts from ok',
      status: { connected: false, updatedAt: NOW, profiles: { classic_era: ERR_SLICE } },
      config: { profiles: { classic_era: { paired: true } } },
      dot: 'err',
      tray: 'err',
    },
    {
      name: 'anniversary entry in status profiles is not counted twice',
      status: { ...OK, profiles: { anniversary: ERR_SLICE } },
      config: { paired: true, profiles: { anniversary: { paired: true } } },
      dot: 'ok',
      tray: 'ok',
    },
    { name: 'missing status and config', status: null, config: null, dot: 'idle', tray: 'ok' },
    { name: 'missing status, paired', status: null, config: { paired: true }, dot: 'idle', tray: 'idle' },
  ];
  for (const { name, status, config, dot, tray } of rollups) {
    test(`rollup: ${name}`, () => {
      assert.equal(rollupTone(status, at), dot);
      assert.equal(actionableRollupTone(status, config, at), tray);
    });
  }
});

describe('createProfileState', () => {
  const tabs = [{ id: 'anniversary' }, { id: 'classic_era' }];

  test('select refuses unknown and current ids', () => {
    const state = createProfileState();
    assert.equal(state.selected(), 'anniversary');
    assert.equal(state.select('anniversary', tabs), false);
    assert.equal(state.select('hardcore', tabs), false);
    assert.equal(state.select('classic_era', tabs), true);
    assert.equal(state.selected(), 'classic_era');
    assert.equal(state.select('hardcore'), true, 'without a tab list any id is taken');
  });

  const reconciles = [
    ['kept while listed', 'classic_era', tabs, false, 'classic_era'],
    ['snaps back to the first tab', 'classic_era', [{ id: 'anniversary' }], true, 'anniversary'],
    ['no tabs: back to the default', 'classic_era', [], true, 'anniversary'],
    ['no tabs, already default', 'anniversary', undefined, false, 'anniversary'],
    ['plain id lists work too', 'hardcore', ['classic_era', 'anniversary'], true, 'classic_era'],
  ];
  for (const [name, initial, list, changed, selected] of reconciles) {
    test(`reconcile: ${name}`, () => {
      const state = createProfileState(initial);
      assert.equal(state.reconcile(list), changed);
      assert.equal(state.selected(), selected);
    });
  }
});
