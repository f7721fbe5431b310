import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { OWNER_FLAG_KEY, createOwnerFlag, decideRetirementRoute } from '../../src/lib/boot/retirement.js';
import { inferCompleted, readSetupState } from '../../src/lib/boot/setup-state.js';
import { decideBootRoute } from '../../src/lib/boot/boot-route.js';

describe('decideRetirementRoute', () => {
  const cases = [
    ['owner', false, { view: 'normal', cacheOwner: true, retry: false }],
    ['owner', true, { view: 'normal', cacheOwner: true, retry: false }],
    ['retired', true, { view: 'retired', cacheOwner: false, retry: false }],
    ['retired', false, { view: 'retired', cacheOwner: false, retry: false }],
    ['unpaired', true, { view: 'pair', cacheOwner: false, retry: false }],
    ['unpaired', false, { view: 'pair', cacheOwner: false, retry: false }],
    ['offline', true, { view: 'normal', cacheOwner: false, retry: true }],
    ['offline', false, { view: 'waiting', cacheOwner: false, retry: true }],
    [undefined, true, { view: 'normal', cacheOwner: false, retry: true }],
    ['OWNER', false, { view: 'waiting', cacheOwner: false, retry: true }],
    ['owner', 'yes', { view: 'normal', cacheOwner: true, retry: false }],
  ];
  for (const [state, owner, route] of cases) {
    test(`${state} with owner flag ${owner}`, () => assert.deepEqual(decideRetirementRoute(state, owner), route));
  }
});

describe('owner flag', () => {
  test('set, read and cleared through the storage', () => {
    const items = new Map();
    const storage = {
      getItem: (key) => (items.has(key) ? items.get(key) : null),
      setItem: (key, value) => items.set(key, String(value)),
      removeItem: (key) => items.delete(key),
    };
    const flag = createOwnerFlag(storage);
    assert.equal(flag.isSet(), false);
    flag.set();
    assert.equal(flag.isSet(), true);
    assert.deepEqual([...items.keys()], [OWNER_FLAG_KEY]);
    assert.equal(OWNER_FLAG_KEY, 'quorvane.owner-entitlement.v1');
    flag.clear();
    assert.equal(flag.isSet(), false);
  });

  test('a storage that throws reads as not set', () => {
    const broken = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('full'); }, removeItem() { throw new Error('denied'); } };
    const flag = createOwnerFlag(broken);
    flag.set();
    flag.clear();
    assert.equal(flag.isSet(), false);
  });
});

const PATH = 'C:\\WoW\\_anniversary_\\WTF\\Account\\A\\SavedVariables\\Quorvane.lua';
const ALL = ['welcome', 'detect-wow', 'pair', 'install-addons', 'register-autostart'];

describe('setup evidence', () => {
  const cases = [
    ['nothing at all', null, null, [], 'wizard'],
    ['empty files', {}, {}, [], 'wizard'],
    ['config paired', null, { paired: true }, ALL, 'dashboard'],
    ['config paired false', null, { paired: false }, [], 'wizard'],
    ['status daemonVersion before config', { daemonVersion: '2.0.1' }, null, ALL, 'dashboard'],
    ['empty daemonVersion', { daemonVersion: '' }, null, [], 'wizard'],
    ['only classic era paired', null, { profiles: { classic_era: { paired: true } } }, ALL, 'dashboard'],
    ['classic era paired not exactly true', null, { profiles: { classic_era: { paired: 1 } } }, [], 'wizard'],
    ['only a top-level path', null, { savedVariablesPath: PATH }, ['welcome', 'detect-wow'], 'dashboard'],
    ['a profile path alone is not evidence', null, { profiles: { anniversary: { savedVariablesPath: PATH } } }, [], 'wizard'],
    ['stale status of a daemon that never paired', { connected: false, updatedAt: 1 }, null, [], 'wizard'],
  ];
  for (const [name, status, config, completed, view] of cases) {
    test(name, () => {
      assert.deepEqual(inferCompleted(status, config), completed);
      assert.deepEqual(decideBootRoute(status, config), { view, showWindow: view === 'wizard' });
    });
  }
});

describe('readSetupState', () => {
  /** Readers answering from scripted lists; the last entry repeats. */
  function scripted(statuses, configs) {
    const reads = { status: 0, config: 0 };
    const next = (list, key) => () => {
      const answer = list[Math.min(reads[key], list.length - 1)];
      reads[key] += 1;
      return answer instanceof Error ? Promise.reject(answer.message) : Promise.resolve(answer);
    };
    return { reads, readStatus: next(statuses, 'status'), readConfig: next(configs, 'config') };
  }

  test('a true first run reads seven times with six 350 ms waits', async () => {
    const { reads, readStatus, readConfig } = scripted([null], [null]);
    const sleeps = [];
    const state = await readSetupState({ readStatus, readConfig, sleep: async (ms) => sleeps.push(ms) });
    assert.deepEqual(state, { status: null, config: null });
    assert.deepEqual(reads, { status: 7, config: 7 });
    assert.deepEqual(sleeps, [350, 350, 350, 350, 350, 350]);
  });

  test('a paired install returns after the first read', async () => {
    const { reads, readStatus, readConfig } = scripted([null], [{ paired: true }]);
    const sleeps = [];
    const state = await readSetupState({ readStatus, readConfig, sleep: async (ms) => sleeps.push(ms) });
    assert.deepEqual(state, { status: null, config: { paired: true } });
    assert.deepEqual(reads, { status: 1, config: 1 });
    assert.deepEqual(sleeps, []);
  });

  test('a bare path keeps reading until the daemon writes its evidence', async () => {
    const config = { savedVariablesPath: PATH };
    const { reads, readStatus, readConfig } = scripted([null, new Error('busy'), { daemonVersion: '2.0.1' }], [config]);
    const state = await readSetupState({ readStatus, readConfig, sleep: async () => {} });
    assert.deepEqual(state, { status: { daemonVersion: '2.0.1' }, config });
    assert.equal(reads.status, 3);
  });

  test('failing reads count as null; retries and delay are parameters', async () => {
    const { reads, readStatus } = scripted([new Error('APPDATA: environment variable not found')], [null]);
    const readConfig = () => {
      throw new Error('thrown before any promise');
    };
    const sleeps = [];
    const state = await readSetupState({ readStatus, readConfig, retries: 2, delayMs: 10, sleep: async (ms) => sleeps.push(ms) });
    assert.deepEqual(state, { status: null, config: null });
    assert.deepEqual(sleeps, [10, 10]);
    assert.equal(reads.status, 3);
  });
});
