// The boot's silent update and relaunch verification over the fake shell,
// its fake updater and a manual clock.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { setupBridge, settleAsync } from '../support/bridge-harness.js';
import { AUTO_UPDATE_INTERVAL_MS, createAutoUpdate } from '../../src/lib/updates/auto-update.js';
import { PENDING_UPDATE_KEY } from '../../src/lib/updates/update-flow.js';

const RECOVERY_BODY = 'Update 0.2.70 installed, but the Zevovevor did not reconnect - click the tray icon when you are out of danger.';

function memoryStorage({ refuseWrites = false, items = {} } = {}) {
  const map = new Map(Object.entries(items));
  return {
    map,
    getItem: (k) => map.get(k) ?? null,
    setItem: (k, v) => { if (refuseWrites) throw new Error('QuotaExceededError'); map.set(k, v); },
    removeItem: (k) => map.delete(k),
  };
}

/** The operations over the fake shell; `status` is what status.json holds (a function of the read count allowed). */
function setup({ updater = { offer: null }, storage = memoryStorage(), status = null, config = null, handlers = {} } = {}) {
  let statusReads = 0;
  const { fake, clock, bridge } = setupBridge({
    handlers: {
      read_status: () => {
        statusReads += 1;
        const value = typeof status === 'function' ? status(statusReads) : status;
        return value === null ? '' : JSON.stringify(value);
      },
      read_config: () => (config === null ? '' : JSON.stringify(config)),
      start_capture: () => null,
      stop_capture: () => null,
      set_tray_attention: () => null,
      show_window: () => null,
      ...handlers,
    },
    ...(updater ? { updater } : {}),
  });
  if (updater) updater.setTimeout = clock.setTimeout;
  const every = (callback, ms) => {
    const tick = () => { callback(); clock.setTimeout(tick, ms); };
    clock.setTimeout(tick, ms);
  };
  const auto = createAutoUpdate({
    bridge,
    storage,
    getShell: () => fake.shell,
    setInterval: every,
    verify: { sleep: () => new Promise((resolve) => { clock.setTimeout(resolve, 1000); }) },
  });
  const count = (command) => fake.callsTo(command).length;
  /** Lets promise chains run, moving the clock `ms` in steps of 250 ms. */
  const run = async (ms) => {
    for (let spent = 0; spent < ms; spent += 250) {
      await settleAsync();
      clock.advance(Math.min(250, ms - spent));
    }
    await settleAsync();
  };
  return { fake, clock, auto, storage, count, run, get statusReads() { return statusReads; } };
}

describe('the silent update', () => {
  test('a signed update found: record, download without a listener, capture stopped; never the window', async () => {
    const s = setup({ updater: { offer: { version: '0.2.70' }, chunks: [100, 200] } });
    await Promise.all([s.auto.maybeAutoUpdate(), s.run(2000)]);
    assert.equal(s.storage.map.get(PENDING_UPDATE_KEY), '0.2.70');
    assert.deepEqual(s.fake.callsTo('updater|download_and_install').map((c) => c.args), [{ version: '0.2.70' }]);
    assert.equal(s.count('stop_capture'), 1);
    assert.equal(s.count('show_window'), 0);
    assert.equal(s.count('set_tray_attention'), 0);
  });

  const quiet = [
    ['no updater facility', false],
    ['nothing to install', { offer: null }],
    ['the check throws', { checkError: 'manifest fetch failed (404)' }],
  ];
  for (const [name, updater] of quiet) {
    test(`${name}: nothing happens, nothing thrown`, async () => {
      const s = setup({ updater });
      await s.auto.maybeAutoUpdate();
      assert.equal(s.count('updater|download_and_install'), 0);
      assert.equal(s.count('stop_capture'), 0);
      assert.equal(s.storage.map.size, 0);
    });
  }

  test('the version the last process installed but did not come back as is never installed again silently', async () => {
    const tried = () => memoryStorage({ items: { [PENDING_UPDATE_KEY]: '0.2.70' } });
    const again = setup({ updater: { offer: { version: ' 0.2.70 ' } }, storage: tried() });
    again.auto.installAutoUpdateHook();
    await again.run(1000);
    again.clock.advance(AUTO_UPDATE_INTERVAL_MS);
    await again.run(1000);
    assert.equal(again.count('updater|check'), 2, 'the checks go on');
    assert.equal(again.count('updater|download_and_install'), 0);
    assert.equal(again.count('stop_capture'), 0);
    assert.equal(again.storage.map.get(PENDING_UPDATE_KEY), '0.2.70', 'the record stays for the verification');

    const newer = setup({ updater: { offer: { version: '0.2.71' } }, storage: tried() });
    await Promise.all([newer.auto.maybeAutoUpdate(), newer.run(1000)]);
    assert.equal(newer.count('updater|download_and_install'), 1, 'a newer release still installs');
    assert.equal(newer.storage.map.get(PENDING_UPDATE_KEY), '0.2.71');
  });

  test('a download that fails halfway: swallowed, no record, capture left running', async () => {
    const s = setup({ updater: { offer: { version: '0.2.70' }, chunks: [100, 200], failAfterChunks: 1 } });
    await Promise.all([s.auto.maybeAutoUpdate(), s.run(2000)]);
    assert.equal(s.storage.map.size, 0);
    assert.equal(s.count('stop_capture'), 0);
  });

  test('a storage that refuses writes: the update still installs, unverified', async () => {
    const s = setup({ updater: { offer: { version: '0.2.70' } }, storage: memoryStorage({ refuseWrites: true }) });
    await Promise.all([s.auto.maybeAutoUpdate(), s.run(1000)]);
    assert.equal(s.count('updater|download_and_install'), 1);
    assert.equal(s.count('stop_capture'), 1);
  });

  test('the hook runs at once and every 6 hours, and only once per page life', async () => {
    const s = setup({ updater: { offer: null } });
    s.auto.installAutoUpdateHook();
    s.auto.installAutoUpdateHook();
    await settleAsync();
    assert.equal(s.count('updater|check'), 1);
    s.clock.advance(AUTO_UPDATE_INTERVAL_MS - 1);
    await settleAsync();
    assert.equal(s.count('updater|check'), 1);
    s.clock.advance(1);
    await settleAsync();
    assert.equal(s.count('updater|check'), 2);
    s.clock.advance(AUTO_UPDATE_INTERVAL_MS);
    await settleAsync();
    assert.equal(s.count('updater|check'), 3);
  });
});

const pending = () => memoryStorage({ items: { [PENDING_UPDATE_KEY]: '0.2.70' } });

describe('the relaunch verification', () => {

  test('no record: nothing is read or started', async () => {
    const s = setup();
    await s.auto.verifyPendingUpdateRelaunch();
    assert.equal(s.statusReads, 0);
    assert.equal(s.count('start_capture'), 0);
  });

  test('the new daemon comes up after a few reads: record and tray cleared, no notification', async () => {
    const s = setup({ storage: pending(), status: (n) => ({ daemonVersion: n < 4 ? '0.2.69' : '0.2.70' }) });
    await Promise.all([s.auto.verifyPendingUpdateRelaunch(), s.run(5000)]);
    assert.equal(s.storage.map.size, 0);
    assert.deepEqual(s.fake.callsTo('set_tray_attention').map((c) => c.args), [{ on: false }]);
    assert.deepEqual(s.fake.notifications, []);
    assert.equal(s.count('start_capture'), 1);
    assert.equal(s.statusReads, 4);
  });

  test('a daemon that never reports the new version: after 60 reads the tray lights and the notification posts; the record stays', async () => {
    const s = setup({ storage: pending(), status: { daemonVersion: '0.2.69' } });
    const done = s.auto.verifyPendingUpdateRelaunch();
    await s.run(58000);
    assert.equal(s.count('set_tray_attention'), 0, 'still waiting inside the minute');
    await Promise.all([done, s.run(3000)]);
    assert.equal(s.statusReads, 60);
    assert.deepEqual(s.fake.callsTo('set_tray_attention').map((c) => c.args), [{ on: true }]);
    assert.deepEqual(s.fake.notifications, [{ title: 'Quorvane Zevovevor', body: RECOVERY_BODY }]);
    assert.equal(s.storage.map.get(PENDING_UPDATE_KEY), '0.2.70', 'the next launch verifies again');
    assert.equal(s.count('show_window'), 0);
  });

  test('a Classic Era account that never connects fails it too; tray and notification failures are swallowed', async () => {
    const era = 'C:\\WoW\\_classic_era_\\WTF\\Account\\ERA1\\SavedVariables\\Quorvane.lua';
    const s = setup({
      storage: pending(),
      status: { daemonVersion: '0.2.70', profiles: { classic_era: { accounts: { ERA1: { connected: false } } } } },
      config: { paired: true, profiles: { classic_era: { paired: true, accounts: [{ savedVariablesPath: era }] } } },
      handlers: { set_tray_attention: () => { throw 'tray gone'; }, start_capture: () => { throw 'failed to start capture'; } },
    });
    await Promise.all([s.auto.verifyPendingUpdateRelaunch(), s.run(61000)]);
    assert.equal(s.count('set_tray_attention'), 1);
    assert.equal(s.fake.notifications.length, 1);
    assert.equal(s.storage.map.get(PENDING_UPDATE_KEY), '0.2.70');
  });
});

describe('the silent update and the verification of one launch', () => {
  test('the record is read by the first operation, not when the page\'s script first runs, and only that reading counts', async () => {
    const items = memoryStorage({ items: { [PENDING_UPDATE_KEY]: '0.2.70' } });
    let reads = 0;
    const storage = { ...items, getItem: (key) => { reads += 1; return items.getItem(key); } };
    const s = setup({ updater: { offer: { version: '0.2.70' } }, storage, status: { daemonVersion: '0.2.70' } });
    assert.equal(reads, 0, 'making the operations touches no storage');

    s.auto.installAutoUpdateHook();
    assert.equal(reads, 1, 'the hook reads the record before anything else');
    await s.run(1000);
    assert.equal(s.count('updater|download_and_install'), 0, 'the version left behind is not installed again');

    // A manual update of this launch writes its own record; the verification
    // still waits for the version the previous process left, and leaves the
    // newer record for the next launch.
    items.map.set(PENDING_UPDATE_KEY, '0.2.71');
    await Promise.all([s.auto.verifyPendingUpdateRelaunch(), s.run(2000)]);
    assert.equal(s.statusReads, 1, 'verified against 0.2.70, which is running');
    assert.equal(items.map.get(PENDING_UPDATE_KEY), '0.2.71');
    assert.deepEqual(s.fake.notifications, []);
  });

  test('a record written by this launch\'s own update is not verified; one replaced meanwhile is not cleared', async () => {
    // Nothing pending at start; the silent update writes a record while the boot verifies.
    const fresh = setup({ updater: { offer: { version: '0.2.71' }, chunks: [100], chunkMs: 120000 }, status: { daemonVersion: '0.2.69' } });
    fresh.auto.installAutoUpdateHook();
    await settleAsync();
    assert.equal(fresh.storage.map.get(PENDING_UPDATE_KEY), '0.2.71', 'the download is under way');
    await Promise.all([fresh.auto.verifyPendingUpdateRelaunch(), fresh.run(61000)]);
    assert.equal(fresh.statusReads, 0, 'nothing verified');
    assert.deepEqual(fresh.fake.notifications, []);

    // 0.2.70 was pending at start and comes up; meanwhile a newer update wrote 0.2.71.
    const s = setup({ storage: pending(), status: { daemonVersion: '0.2.70' } });
    const verified = s.auto.verifyPendingUpdateRelaunch();
    s.storage.map.set(PENDING_UPDATE_KEY, '0.2.71');
    await verified;
    assert.equal(s.storage.map.get(PENDING_UPDATE_KEY), '0.2.71', 'the newer record waits for its own launch');
    assert.deepEqual(s.fake.callsTo('set_tray_attention').map((c) => c.args), [{ on: false }]);
  });
});
