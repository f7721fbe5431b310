// Pairing as a live stream, through the bridge over the fake shell and a
// manual clock.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  PAIR_CLOSED_BEFORE_AUTHORIZED,
  PAIR_COULD_NOT_START,
  PAIR_NO_RESPONSE,
} from '../../src/lib/host/bridge-texts.js';
import { settleAsync, setupBridge as setup, track } from '../support/bridge-harness.js';

const STARTED = JSON.stringify({ event: 'pairing_started', code: 'QZ-4821', verification_url: 'https://guild.example/connect' });

describe('bridge: runPair', () => {
  function startPair(fakeOptions = {}, opts = {}) {
    const ctx = setup({ handlers: { run_pair: () => null }, ...fakeOptions });
    const started = [];
    const result = track(ctx.bridge.runPair((info) => started.push(info), opts));
    return { ...ctx, started, result };
  }

  const line = (fake, value) => fake.emit('pair://line', typeof value === 'string' ? value : JSON.stringify(value));

  test('listeners are registered before the child starts', async () => {
    let listenersAtStart = null;
    const { fake } = startPair({
      handlers: {
        run_pair: (_args, f) => {
          listenersAtStart = [f.listenerCount('pair://line'), f.listenerCount('pair://done')];
          return null;
        },
      },
    });
    await settleAsync();
    assert.deepEqual(listenersAtStart, [1, 1]);
    assert.deepEqual(fake.calls.map((call) => call.command), ['event|listen', 'event|listen', 'run_pair']);
    assert.deepEqual(fake.callsTo('event|listen').map((call) => call.args.event), ['pair://line', 'pair://done']);
  });

  const profiles = [
    [{ profile: 'classic_era' }, 'classic_era'],
    [{}, null],
    [undefined, null],
  ];
  for (const [opts, profile] of profiles) {
    test(`run_pair gets profile ${profile} from ${JSON.stringify(opts)}`, async () => {
      const { fake } = startPair({}, opts);
      await settleAsync();
      assert.deepEqual(fake.callsTo('run_pair')[0].args, { profile });
    });
  }

  const terminals = [
    ['paired', { event: 'paired', ok: true, guild: 'Raiders' }, { ok: true, event: 'paired', guild: 'Raiders' }],
    ['bare ok', { ok: true }, { ok: true }],
    ['retired event', { event: 'retired' }, { ok: false, retired: true, event: 'retired' }],
    ['retired status', { status: 'retired', ok: false }, { ok: false, retired: true, status: 'retired' }],
    ['error', { event: 'error', ok: false, status: 'code expired' }, { ok: false, event: 'error', status: 'code expired' }],
    ['bare ok false', { ok: false, error: 'denied' }, { ok: false, error: 'denied' }],
    ['line fields win', { event: 'error', ok: 'maybe' }, { ok: 'maybe', event: 'error' }],
    ['retired line fields win', { event: 'retired', retired: 'soon' }, { ok: false, retired: 'soon', event: 'retired' }],
  ];
  for (const [name, terminal, expected] of terminals) {
    test(`terminal line: ${name}`, async () => {
      const { fake, clock, started, result } = startPair();
      await settleAsync();
      line(fake, STARTED);
      line(fake, 'waiting for authorization...');
      line(fake, { event: 'heartbeat' });
      line(fake, '42');
      line(fake, terminal);
      fake.emit('pair://done', null);
      await settleAsync();
      assert.deepEqual(result.value, expected);
      assert.deepEqual(started, [JSON.parse(STARTED)]);
      assert.equal(fake.listenerCount('pair://line') + fake.listenerCount('pair://done'), 0);
      assert.equal(clock.pending(), 0);
    });
  }

  test('no line and no exit within 30 s: no response', async () => {
    const { fake, clock, result } = startPair();
    await settleAsync();
    clock.advance(29999);
    await settleAsync();
    assert.equal(result.done, false);
    clock.advance(1);
    await settleAsync();
    assert.deepEqual(result.value, { ok: false, status: PAIR_NO_RESPONSE });
    assert.equal(PAIR_NO_RESPONSE, 'Pairing did not start (no response). Please try again.');
    assert.equal(fake.listenerCount('pair://line'), 0);
    line(fake, { event: 'paired', ok: true });
    fake.emit('pair://done');
    await settleAsync();
    assert.deepEqual(result.value, { ok: false, status: PAIR_NO_RESPONSE }, 'later events are ignored');
  });

  test('a code printed at 29 s cancels the watchdog for good', async () => {
    const { fake, clock, result } = startPair();
    await settleAsync();
    clock.advance(29000);
    line(fake, STARTED);
    assert.equal(clock.pending(), 0);
    clock.advance(10 * 60 * 1000);
    await settleAsync();
    assert.equal(result.done, false, 'authorising may take minutes');
    fake.emit('pair://done', null);
    await settleAsync();
    assert.deepEqual(result.value, { ok: false, status: PAIR_CLOSED_BEFORE_AUTHORIZED });
    assert.equal(PAIR_CLOSED_BEFORE_AUTHORIZED, 'Pairing window closed before you authorized.');
  });

  test('the process exits before printing the code', async () => {
    const { fake, result } = startPair();
    await settleAsync();
    line(fake, 'fatal: config unreadable');
    fake.emit('pair://done', null);
    await settleAsync();
    assert.deepEqual(result.value, { ok: false, status: PAIR_COULD_NOT_START });
    assert.equal(PAIR_COULD_NOT_START, 'Could not start pairing.');
  });

  test('a launch failure settles with its text and removes the listeners', async () => {
    const { fake, clock, result } = startPair({
      handlers: { run_pair: () => { throw 'failed to launch daemon: program not found'; } },
    });
    await settleAsync();
    assert.deepEqual(result.value, { ok: false, status: 'failed to launch daemon: program not found' });
    assert.equal(fake.listenerCount('pair://line') + fake.listenerCount('pair://done'), 0);
    assert.equal(clock.pending(), 0);
  });

  test('a launch failure after the watchdog fired changes nothing', async () => {
    let failLaunch;
    const { clock, result } = startPair({
      handlers: { run_pair: () => new Promise((_resolve, reject) => { failLaunch = reject; }) },
    });
    await settleAsync();
    clock.advance(30000);
    failLaunch('daemon produced no stdout');
    await settleAsync();
    assert.deepEqual(result.value, { ok: false, status: PAIR_NO_RESPONSE });
  });

  test('an exit event right after the terminal line keeps the terminal result', async () => {
    const { fake, result } = startPair();
    await settleAsync();
    line(fake, { event: 'error', ok: false, status: 'denied' });
    fake.emit('pair://done', null);
    line(fake, { event: 'paired', ok: true });
    await settleAsync();
    assert.deepEqual(result.value, { ok: false, event: 'error', status: 'denied' });
  });

  test('an onStart that throws does not affect pairing', async () => {
    const { bridge, fake } = setup({ handlers: { run_pair: () => null } });
    const result = track(
      bridge.runPair(() => {
        throw new Error('panel failed');
      }),
    );
    await settleAsync();
    line(fake, STARTED);
    line(fake, { event: 'paired', ok: true });
    await settleAsync();
    assert.deepEqual(result.value, { ok: true, event: 'paired' });
  });

  test('a missing event facility rejects and nothing else happens', async () => {
    const { fake, clock, bridge } = setup({ events: false, handlers: { run_pair: () => null } });
    await assert.rejects(bridge.runPair(() => {}), (error) => error === "the shell's event facility is unavailable");
    assert.equal(fake.calls.length, 0);
    assert.equal(clock.pending(), 0);
  });

  test('a listener that cannot be registered rejects without starting the child', async () => {
    const granted = ['event|unlisten'];
    const { fake, clock, bridge } = setup({ granted, handlers: { run_pair: () => null } });
    await assert.rejects(bridge.runPair(() => {}), (error) => error === 'Command event|listen not allowed by ACL');
    assert.equal(fake.callsTo('run_pair').length, 0);
    assert.equal(clock.pending(), 0);
  });

  test('a watchdog that fires while listeners register starts nothing and leaves no listener', async () => {
    let allowListen;
    const listenGate = new Promise((resolve) => { allowListen = resolve; });
    const { fake, clock, result } = startPair({
      handlers: { run_pair: () => null, 'event|listen': () => listenGate },
    });
    await settleAsync();
    clock.advance(30000);
    allowListen(null);
    await settleAsync();
    assert.deepEqual(result.value, { ok: false, status: PAIR_NO_RESPONSE });
    assert.equal(fake.callsTo('run_pair').length, 0);
    assert.equal(fake.listenerCount('pair://line') + fake.listenerCount('pair://done'), 0);
  });

  test('a failing unlisten is ignored', async () => {
    const { fake, result } = startPair({ handlers: { run_pair: () => null, 'event|unlisten': () => { throw 'gone'; } } });
    await settleAsync();
    line(fake, { event: 'paired', ok: true });
    await settleAsync();
    assert.deepEqual(result.value, { ok: true, event: 'paired' });
  });
});
