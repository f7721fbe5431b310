import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  PENDING_UPDATE_KEY, clearPendingUpdate, configuredEraAccountsConnected, pendingUpdateVersion,
  rememberPendingUpdate, runAutoUpdate, runManualUpdate, validUpdateVersion, waitForInstalledUpdate,
} from '../../src/lib/updates/update-flow.js';

/** A local storage as a Map; `refuse` makes one operation throw like a full or locked storage. */
function memoryStorage({ refuse = null, items = {} } = {}) {
  const map = new Map(Object.entries(items));
  const guard = (op) => { if (refuse === op || refuse === 'all') throw new Error(`QuotaExceededError (${op})`); };
  return {
    map,
    getItem: (key) => { guard('getItem'); return map.has(key) ? map.get(key) : null; },
    setItem: (key, value) => { guard('setItem'); map.set(key, String(value)); },
    removeItem: (key) => { guard('removeItem'); map.delete(key); },
  };
}

describe('the version rule', () => {
  const accepted = [['0.2.69', '0.2.69'], ['  1.10.0-beta.2 \n', '1.10.0-beta.2'], ['0.3.0+build5', '0.3.0+build5'],
    ['10.20.30-rc-1', '10.20.30-rc-1']];
  const refused = ['', '0.2', '0.2.69.1', 'v0.2.69', '0.2.69-', '0.2.69 beta', '0.2.x', '0.2.69-beta!', '0.2.69\n0.2.70',
    null, 69, undefined];
  test('accepted versions come back trimmed', () => {
    for (const [input, expected] of accepted) assert.equal(validUpdateVersion(input), expected, JSON.stringify(input));
  });
  test('anything else is no version', () => {
    for (const input of refused) assert.equal(validUpdateVersion(input), null, JSON.stringify(input));
  });
});

describe('the pending-update record', () => {
  test('remember, read, clear', () => {
    const storage = memoryStorage();
    assert.equal(rememberPendingUpdate(storage, ' 0.2.70 '), true);
    assert.equal(storage.map.get(PENDING_UPDATE_KEY), '0.2.70');
    assert.equal(PENDING_UPDATE_KEY, 'quorvane:pending-update-version:v1');
    assert.equal(pendingUpdateVersion(storage), '0.2.70');
    clearPendingUpdate(storage);
    assert.equal(pendingUpdateVersion(storage), null);
    assert.equal(storage.map.size, 0);
  });

  test('a bad version, no storage or a refused write stores nothing and answers false', () => {
    const storage = memoryStorage();
    assert.equal(rememberPendingUpdate(storage, 'latest'), false);
    assert.equal(storage.map.size, 0);
    assert.equal(rememberPendingUpdate(null, '0.2.70'), false);
    assert.equal(rememberPendingUpdate(memoryStorage({ refuse: 'setItem' }), '0.2.70'), false);
  });

  test('a stored value that fails the rule, or a storage that refuses reads, is no pending update', () => {
    assert.equal(pendingUpdateVersion(memoryStorage({ items: { [PENDING_UPDATE_KEY]: '0.2.70; rm -rf' } })), null);
    assert.equal(pendingUpdateVersion(memoryStorage({ items: { [PENDING_UPDATE_KEY]: '0.2.70' }, refuse: 'getItem' })), null);
    assert.equal(pendingUpdateVersion(undefined), null);
    assert.doesNotThrow(() => clearPendingUpdate(memoryStorage({ refuse: 'removeItem' })));
  });
});

const ERA_A = 'C:\\WoW\\_classic_era_\\WTF\\Account\\ERA1\\SavedVariables\\Quorvane.lua';
const ERA_B = 'C:\\WoW\\_classic_era_\\WTF\\Account\\ERA2\\SavedVariables\\Quorvane.lua';
const ERA_CONFIG = {
  paired: true,
  savedVariablesPath: 'C:\\WoW\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua',
  profiles: { classic_era: { paired: true, accounts: [{ savedVariablesPath: ERA_A }, { savedVariablesPath: ERA_B }] } },
};
const eraStatus = (version, era1, era2) => ({
  daemonVersion: version,
  connected: false, // the default game's connection is the health alarm's business, not the verification's
  profiles: { classic_era: { accounts: { ...(era1 !== undefined && { ERA1: { connected: era1 } }), ...(era2 !== undefined && { ERA2: { connected: era2 } }) } } },
});

describe('configuredEraAccountsConnected', () => {
  const cases = [
    ['no Classic Era profile', { paired: true }, { daemonVersion: '0.2.70' }, true],
    ['no config at all', null, null, true],
    ['both accounts connected', ERA_CONFIG, eraStatus('0.2.70', true, true), true],
    ['one account not yet reported', ERA_CONFIG, eraStatus('0.2.70', true, undefined), false],
    ['one account reported but disconnected', ERA_CONFIG, eraStatus('0.2.70', true, false), false],
    ['connected as a truthy non-boolean', ERA_CONFIG, eraStatus('0.2.70', true, 'yes'), false],
    ['no status yet', ERA_CONFIG, null, false],
  ];
  for (const [name, config, status, expected] of cases) {
    test(name, () => assert.equal(configuredEraAccountsConnected(status, config), expected));
  }
});

/** Reads that answer the scripted status per attempt (the last one repeats); `fail` rejects that attempt. */
function scriptedReads(statuses, config = null) {
  let reads = 0;
  const sleeps = [];
  return {
    get reads() { return reads; },
    sleeps,
    readStatus: async () => {
      const answer = statuses[Math.min(reads, statuses.length - 1)];
      reads += 1;
      if (answer === 'fail') throw 'read_status: io error';
      return answer;
    },
    readConfig: async () => config,
    sleep: async () => { sleeps.push(reads); },
  };
}

describe('waitForInstalledUpdate', () => {
  test('succeeds on the attempt that reports the expected version, blanks trimmed', async () => {
    const reads = scriptedReads([null, 'fail', { daemonVersion: '0.2.69' }, { daemonVersion: ' 0.2.70\n' }]);
    const starts = [];
    const result = await waitForInstalledUpdate({ expectedVersion: '0.2.70', startCapture: async () => starts.push(1), ...reads });
    assert.deepEqual(result, { ok: true, status: { daemonVersion: ' 0.2.70\n' } });
    assert.equal(reads.reads, 4);
    assert.deepEqual(reads.sleeps, [1, 2, 3], 'one wait between attempts, none after success');
    assert.equal(starts.length, 1);
  });

  test('another version never verifies; the attempts are bounded to 1..120', async () => {
    const cases = [[undefined, 60], [0, 1], [-5, 1], ['5', 1], [Number.NaN, 1], [3.7, 3], [500, 120]];
    for (const [attempts, expected] of cases) {
      const reads = scriptedReads([{ daemonVersion: '0.2.69' }]);
      assert.deepEqual(await waitForInstalledUpdate({ expectedVersion: '0.2.70', attempts, ...reads }), { ok: false });
      assert.equal(reads.reads, expected, `attempts ${String(attempts)}`);
      assert.equal(reads.sleeps.length, expected - 1, 'no wait after the last attempt');
    }
  });

  test('an expected version that fails the rule returns at once, without starting or reading', async () => {
    const reads = scriptedReads([{ daemonVersion: 'garbage' }]);
    let started = false;
    assert.deepEqual(await waitForInstalledUpdate({ expectedVersion: 'garbage', startCapture: async () => { started = true; }, ...reads }),
      { ok: false });
    assert.equal(reads.reads, 0);
    assert.equal(started, false);
  });

  test('a failed start does not prevent success when the daemon comes up by itself', async () => {
    const reads = scriptedReads([{ daemonVersion: '0.2.70' }]);
    const result = await waitForInstalledUpdate({
      expectedVersion: '0.2.70', startCapture: async () => { throw 'failed to start capture: busy'; }, ...reads,
    });
    assert.equal(result.ok, true);
  });

  test('a Classic Era account that is not yet connected keeps it waiting; it verifies once connected', async () => {
    const waiting = scriptedReads([eraStatus('0.2.70', true, false)], ERA_CONFIG);
    assert.deepEqual(await waitForInstalledUpdate({ expectedVersion: '0.2.70', attempts: 4, ...waiting }), { ok: false });
    assert.equal(waiting.reads, 4);
    const later = scriptedReads([eraStatus('0.2.70', true, false), eraStatus('0.2.70', true, true)], ERA_CONFIG);
    assert.equal((await waitForInstalledUpdate({ expectedVersion: '0.2.70', attempts: 4, ...later })).ok, true);
    assert.equal(later.reads, 2);
  });
});

/** The operations of an update, recording their order; `fail` names those that reject. */
function updateOps({ fail = [], version = '0.2.70', storage = memoryStorage(), withRelaunch = true } = {}) {
  const log = [];
  const op = (name, result) => async (...args) => {
    log.push(args.length && typeof args[0] !== 'function' ? `${name}:${args[0]}` : name);
    if (fail.includes(name)) throw `${name} failed`;
    return result;
  };
  const deps = {
    downloadAndInstall: async (onProgress) => {
      log.push(onProgress ? 'downloadAndInstall(listener)' : 'downloadAndInstall');
      onProgress?.({ event: 'Started', data: { contentLength: 10 } });
      if (fail.includes('downloadAndInstall')) throw 'update download was cut short: connection reset';
      onProgress?.({ event: 'Finished' });
    },
    stopCapture: op('stopCapture'),
    relaunch: withRelaunch ? op('relaunch') : undefined,
    expectedVersion: version,
    rememberPending: (v) => { log.push(`remember:${v}`); if (fail.includes('remember')) throw new Error('quota'); rememberPendingUpdate(storage, v); },
    clearPending: () => { log.push('clear'); clearPendingUpdate(storage); },
  };
  return { log, deps, storage };
}

describe('runAutoUpdate', () => {
  test('remember, download and install, stop, relaunch, in that order', async () => {
    const { log, deps, storage } = updateOps();
    await runAutoUpdate(deps);
    assert.deepEqual(log, ['remember:0.2.70', 'downloadAndInstall', 'stopCapture', 'relaunch']);
    assert.equal(pendingUpdateVersion(storage), '0.2.70', 'the record waits for the next launch');
  });

  test('a failed download leaves no record and runs neither stop nor relaunch', async () => {
    const { log, deps, storage } = updateOps({ fail: ['downloadAndInstall'] });
    await assert.rejects(runAutoUpdate(deps), (error) => error === 'update download was cut short: connection reset');
    assert.deepEqual(log, ['remember:0.2.70', 'downloadAndInstall', 'clear']);
    assert.equal(storage.map.size, 0);
  });

  test('a failed stop still relaunches; a failed relaunch propagates', async () => {
    const stopFails = updateOps({ fail: ['stopCapture'] });
    await runAutoUpdate(stopFails.deps);
    assert.deepEqual(stopFails.log.slice(-2), ['stopCapture', 'relaunch']);
    const relaunchFails = updateOps({ fail: ['relaunch'] });
    await assert.rejects(runAutoUpdate(relaunchFails.deps), (error) => error === 'relaunch failed');
    assert.equal(pendingUpdateVersion(relaunchFails.storage), '0.2.70', 'installed: the next launch verifies');
  });

  test('a version of another form installs and relaunches but writes no record', async () => {
    const { log, deps, storage } = updateOps({ version: 'nightly' });
    await runAutoUpdate(deps);
    assert.deepEqual(log, ['downloadAndInstall', 'stopCapture', 'relaunch']);
    assert.equal(storage.map.size, 0);
  });

  test('a refused record still installs; absent operations are skipped', async () => {
    const { log, deps } = updateOps({ fail: ['remember'], withRelaunch: false });
    await runAutoUpdate(deps);
    assert.deepEqual(log, ['remember:0.2.70', 'downloadAndInstall', 'stopCapture']);
    await runAutoUpdate({ downloadAndInstall: async () => {}, expectedVersion: '0.2.70' });
  });
});

describe('runManualUpdate', () => {
  test('stages and raw events in order', async () => {
    const { log, deps } = updateOps();
    const events = [];
    await runManualUpdate({ ...deps, onStage: (stage) => log.push(`stage:${stage}`), onProgress: (e) => events.push(e) });
    assert.deepEqual(log, ['stage:downloading', 'remember:0.2.70', 'downloadAndInstall(listener)', 'stage:installing',
      'stopCapture', 'stage:restarting', 'relaunch']);
    assert.deepEqual(events, [{ event: 'Started', data: { contentLength: 10 } }, { event: 'Finished' }]);
  });

  test('a failed download reports no further stage and clears the record', async () => {
    const { log, deps, storage } = updateOps({ fail: ['downloadAndInstall'] });
    await assert.rejects(runManualUpdate({ ...deps, onStage: (stage) => log.push(`stage:${stage}`), onProgress: () => {} }));
    assert.deepEqual(log, ['stage:downloading', 'remember:0.2.70', 'downloadAndInstall(listener)', 'clear']);
    assert.equal(storage.map.size, 0);
  });

  test('a rejected stop still reports restarting and relaunches; a throwing stage listener changes nothing', async () => {
    const { log, deps } = updateOps({ fail: ['stopCapture'] });
    await runManualUpdate({ ...deps, onStage: (stage) => { log.push(`stage:${stage}`); throw new Error('render'); } });
    assert.deepEqual(log, ['stage:downloading', 'remember:0.2.70', 'downloadAndInstall', 'stage:installing',
      'stopCapture', 'stage:restarting', 'relaunch']);
  });
});
