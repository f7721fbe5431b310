import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { bridgeNotingChanges, createDashboardPoll } from '../../src/lib/dashboard/dashboard-poll.js';

// A bridge whose config reads wait until the test lets them finish, the way
// a huge config.json keeps the host busy for longer than a poll's interval.
function slowBridge() {
  const pending = [];
  const calls = { status: 0, config: 0 };
  return {
    calls,
    finishConfigReads(config) {
      for (const resolve of pending.splice(0)) resolve(config);
    },
    readStatus: async () => { calls.status += 1; return { state: 'running' }; },
    readConfig: () => { calls.config += 1; return new Promise((resolve) => pending.push(resolve)); },
    profileManifest: async () => ({ profiles: [{ id: 'anniversary' }] }),
    startCapture: async () => {},
    setTrayAttention: async () => {},
    notifyDisconnected: async () => {},
  };
}

function manualWindow() {
  let tick = null;
  return {
    setInterval: (fn) => { tick = fn; return 1; },
    clearInterval: () => { tick = null; },
    tick: () => tick?.(),
  };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
const quietMonitor = {
  poll: () => ({ tones: {}, effects: { recover: false, navigateToStatus: false, trayAttention: null, toast: false } }),
  recoveryRejected: () => {},
};

describe('dashboard poll', () => {
  test('a round still in flight makes the next ticks skip; the round after it reads again', async () => {
    const bridge = slowBridge();
    const win = manualWindow();
    const reads = [];
    const poll = createDashboardPoll({
      bridge, monitor: quietMonitor, win,
      onRead: (status, config) => reads.push(config), onTones: () => {}, navigateToStatus: () => {},
    });
    poll.start();
    await settle();
    win.tick();
    win.tick();
    await settle();
    assert.deepEqual(bridge.calls, { status: 1, config: 1 }, 'ticks during a slow round start no new round');

    bridge.finishConfigReads({ channel: 'release' });
    await settle();
    assert.deepEqual(reads, [{ channel: 'release' }]);

    win.tick();
    await settle();
    assert.deepEqual(bridge.calls, { status: 2, config: 2 }, 'the first tick after the round reads again');
    bridge.finishConfigReads({ channel: 'dev' });
    await settle();
    assert.deepEqual(reads, [{ channel: 'release' }, { channel: 'dev' }]);
    poll.stop();
  });

  test("views share the round's read; a call that may change the files makes the next read fresh", async () => {
    const bridge = slowBridge();
    bridge.writeConfig = async () => null;
    const win = manualWindow();
    const poll = createDashboardPoll({
      bridge, monitor: quietMonitor, win, onRead: () => {}, onTones: () => {}, navigateToStatus: () => {},
    });
    const viewBridge = bridgeNotingChanges(bridge, poll.noteChange);
    poll.start();
    const opening = poll.latestRead();
    bridge.finishConfigReads({ channel: 'release' });
    assert.deepEqual((await opening).config, { channel: 'release' }, 'a view opening before the first round waits for it');
    assert.deepEqual(await poll.latestRead(), { status: { state: 'running' }, config: { channel: 'release' } });
    await viewBridge.readStatus();
    await poll.latestRead();
    assert.deepEqual(bridge.calls, { status: 2, config: 1 }, 'reads share the round: only the direct readStatus read');

    await viewBridge.writeConfig({ channel: 'dev' });
    const fresh = poll.latestRead();
    await settle();
    assert.deepEqual(bridge.calls, { status: 3, config: 2 }, 'after a write the read is fresh');
    bridge.finishConfigReads({ channel: 'dev' });
    assert.deepEqual((await fresh).config, { channel: 'dev' });

    win.tick();
    await settle();
    bridge.finishConfigReads({ channel: 'dev' });
    await settle();
    await poll.latestRead();
    assert.deepEqual(bridge.calls, { status: 4, config: 3 }, 'a round started after the write is current again');
    poll.stop();
  });

  test('a read that missed a file is not handed to the next view: it reads afresh', async () => {
    const bridge = slowBridge();
    const win = manualWindow();
    const poll = createDashboardPoll({
      bridge, monitor: quietMonitor, win, onRead: () => {}, onTones: () => {}, navigateToStatus: () => {},
    });
    poll.start();
    // The round reads config.json while it is away (renamed, being restored).
    bridge.finishConfigReads(null);
    await settle();
    const opening = poll.latestRead();
    await settle();
    assert.deepEqual(bridge.calls, { status: 2, config: 2 }, 'the view reads the files itself');
    bridge.finishConfigReads({ channel: 'release' });
    assert.deepEqual((await opening).config, { channel: 'release' }, 'and sees the file that is back');
    poll.stop();
  });
});
