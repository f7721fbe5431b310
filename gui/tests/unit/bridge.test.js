import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as pageBridge from '../../src/lib/bridge.js';
import {
  DISCONNECTED_BODY,
  NOTIFICATION_TITLE,
  PAIR_CLOSED_BEFORE_AUTHORIZED,
  PAIR_COULD_NOT_START,
  PAIR_NO_RESPONSE,
  UNREADABLE_CONFIG,
  createBridge,
} from '../../src/lib/bridge.js';
import { createFakeShellApi } from '../support/fake-shell-api.js';
import { createManualClock } from '../support/manual-clock.js';

/** Lets every pending promise callback run. */
const settleAsync = () => new Promise((resolve) => setImmediate(resolve));

function setup(fakeOptions = {}) {
  const fake = createFakeShellApi(fakeOptions);
  const clock = createManualClock();
  const bridge = createBridge({
    getShell: () => fake.shell,
    setTimeout: clock.setTimeout,
    clearTimeout: clock.clearTimeout,
  });
  return { fake, clock, bridge };
}

/** Observes a promise without awaiting it. */
function track(promise) {
  const state = { done: false, value: undefined, error: undefined };
  promise.then(
    (value) => Object.assign(state, { done: true, value }),
    (error) => Object.assign(state, { done: true, error }),
  );
  return state;
}

const STARTED = JSON.stringify({ event: 'pairing_started', code: 'QZ-4821', verification_url: 'https://guild.example/connect' });

describe('bridge: lazy global API', () => {
  test('the page bridge reaches globalThis.quorvaneShell at call time', async () => {
    const fake = createFakeShellApi({ handlers: { read_status: () => '{"connected":true}' } });
    globalThis.quorvaneShell = fake.shell;
    try {
      assert.deepEqual(await pageBridge.readStatus(), { connected: true });
    } finally {
      delete globalThis.quorvaneShell;
    }
    await assert.rejects(pageBridge.readStatus(), (error) => error === "the shell's global API is unavailable");
  });
});

describe('bridge: daemon runs', () => {
  test('runDaemon sends the argument vector and parses every value', async () => {
    const { fake, bridge } = setup({ handlers: { run_daemon: () => 'log\n{"a":1}\n[2]' } });
    assert.deepEqual(await bridge.runDaemon('install-addons', { addonsDir: 'D', profile: 'classic_era' }), [{ a: 1 }, [2]]);
    assert.deepEqual(fake.callsTo('run_daemon')[0].args, { args: ['install-addons', '--addons-dir', 'D', '--profile', 'classic_era'] });
  });

  test('an argument violation rejects with its text and runs nothing', async () => {
    const { fake, bridge } = setup({ handlers: { run_daemon: () => '' } });
    await assert.rejects(bridge.runDaemon('detect-wow', { profile: 'classic_era' }), (error) => error === 'detect-wow does not take a profile');
    assert.equal(fake.callsTo('run_daemon').length, 0);
  });

  test("the host's error text reaches the caller unchanged", async () => {
    const { bridge } = setup({ handlers: { run_daemon: () => { throw 'failed to launch daemon: program not found'; } } });
    await assert.rejects(bridge.listModules(), (error) => error === 'failed to launch daemon: program not found');
  });

  const firstValues = [
    ['listModules', [], '{"modules":["core"]} {"x":1}', { modules: ['core'] }],
    ['listModules', [], 'nothing', null],
    ['listAddonStatus', ['D', 'classic_era'], '[{"name":"core"}]', [{ name: 'core' }]],
    ['listAddonStatus', ['D'], '{"error":"no such folder"}', []],
    ['retirementStatus', [], '{"state":"owner"}', { state: 'owner' }],
    ['retirementStatus', [], 'connection refused', { state: 'offline', profiles: {} }],
  ];
  for (const [operation, args, stdout, expected] of firstValues) {
    test(`${operation} of ${JSON.stringify(stdout)}`, async () => {
      const { bridge } = setup({ handlers: { run_daemon: () => stdout } });
      assert.deepEqual(await bridge[operation](...args), expected);
    });
  }

  test('listAddonStatus sends the folder and profile', async () => {
    const { fake, bridge } = setup({ handlers: { run_daemon: () => '[]' } });
    await bridge.listAddonStatus('C:\\AddOns', 'anniversary');
    assert.deepEqual(fake.callsTo('run_daemon')[0].args.args, ['addon-status', '--addons-dir', 'C:\\AddOns']);
  });
});

describe('bridge: data files', () => {
  const texts = [
    ['', null],
    ['  \n', null],
    ['{"paired": true', null],
    ['[1, 2]', null],
    ['"text"', null],
    [null, null],
    ['{"paired":true}', { paired: true }],
  ];
  for (const [text, expected] of texts) {
    test(`readConfig and readStatus of ${JSON.stringify(text)}`, async () => {
      const { bridge } = setup({ handlers: { read_config: () => text, read_status: () => text } });
      assert.deepEqual(await bridge.readConfig(), expected);
      assert.deepEqual(await bridge.readStatus(), expected);
    });
  }

  test('writeConfig merges shallowly and writes two-space JSON with a trailing newline', async () => {
    const current = { paired: true, endpoint: 'https://guild.example', profiles: { classic_era: { paired: true } }, channel: 'release' };
    const { fake, bridge } = setup({ handlers: { read_config: () => JSON.stringify(current), write_config: () => null } });
    assert.equal(await bridge.writeConfig({ channel: 'dev' }), undefined);
    const [write] = fake.callsTo('write_config');
    assert.equal(write.args.json, `${JSON.stringify({ ...current, channel: 'dev' }, null, 2)}\n`);
    assert.match(write.args.json, /\n  "profiles": \{\n    "classic_era": \{/);
  });

  test('a patch replaces the whole value of its key', async () => {
    const { fake, bridge } = setup({
      handlers: { read_config: () => '{"profiles":{"a":{},"b":{}}}', write_config: () => null },
    });
    await bridge.writeConfig({ profiles: { b: { paired: false } } });
    assert.deepEqual(JSON.parse(fake.callsTo('write_config')[0].args.json), { profiles: { b: { paired: false } } });
  });

  test('an absent configuration counts as empty', async () => {
    const { fake, bridge } = setup({ handlers: { read_config: () => '', write_config: () => null } });
    await bridge.writeConfig({ modules: { core: true } });
    assert.equal(fake.callsTo('write_config')[0].args.json, '{\n  "modules": {\n    "core": true\n  }\n}\n');
  });

  test('a rejected read writes nothing', async () => {
    const { fake, bridge } = setup({ handlers: { read_config: () => { throw 'APPDATA: environment variable not found'; }, write_config: () => null } });
    await assert.rejects(bridge.writeConfig({ channel: 'dev' }), (error) => error === 'APPDATA: environment variable not found');
    assert.equal(fake.callsTo('write_config').length, 0);
  });

  // A daemon halfway through its own write, or a damaged file: the patch
  // alone would drop the pairing, the endpoint and every profile.
  for (const text of ['{"paired":true,"endpoint":"https://guild.exa', 'not json', '[1, 2]', '"text"']) {
    test(`a configuration that holds ${JSON.stringify(text)} is left unchanged`, async () => {
      const { fake, bridge } = setup({ handlers: { read_config: () => text, write_config: () => null } });
      await assert.rejects(bridge.writeConfig({ channel: 'dev' }), (error) => error === UNREADABLE_CONFIG);
      assert.equal(fake.callsTo('write_config').length, 0);
    });
  }

  test('a patch that is not an object is refused before anything is read', async () => {
    const { fake, bridge } = setup({ handlers: { read_config: () => '{}', write_config: () => null } });
    await assert.rejects(bridge.writeConfig(['x']), (error) => error === 'config patch must be an object');
    assert.equal(fake.calls.length, 0);
  });
});

describe('bridge: plain commands', () => {
  const commands = [
    ['openUrl', ['https://guild.example'], 'open_url', { url: 'https://guild.example' }, null, undefined],
    ['showWindow', [], 'show_window', {}, null, undefined],
    ['setTrayAttention', [true], 'set_tray_attention', { on: true }, null, undefined],
    ['setTrayAttention', [0], 'set_tray_attention', { on: false }, null, undefined],
    ['pickFolder', [], 'pick_folder', {}, 'C:\\Games\\WoW', 'C:\\Games\\WoW'],
    ['pickFolder', [], 'pick_folder', {}, null, null],
    ['openFolder', ['C:\\x'], 'open_folder', { path: 'C:\\x' }, null, undefined],
    ['revealItem', ['C:\\x\\f.txt'], 'reveal_item', { path: 'C:\\x\\f.txt' }, null, undefined],
    ['startCapture', [], 'start_capture', {}, null, undefined],
    ['stopCapture', [], 'stop_capture', {}, null, undefined],
    ['uninstallZevovevor', [], 'uninstall_zevovevor', {}, null, undefined],
    ['readLog', ['daemon.log'], 'read_log', { name: 'daemon.log' }, 'line\n', 'line\n'],
    ['saveDiagnosticsToDesktop', ['r.txt', 'body'], 'save_diagnostics_to_desktop', { filename: 'r.txt', contents: 'body' }, 'C:\\Desktop\\r.txt', 'C:\\Desktop\\r.txt'],
    ['saveDiagnosticsViaDialog', ['r.txt', 'body'], 'save_diagnostics_via_dialog', { filename: 'r.txt', contents: 'body' }, null, null],
    ['isDevBuild', [], 'is_dev_build', {}, true, true],
    ['isDevBuild', [], 'is_dev_build', {}, 'true', false],
    ['isDevBuild', [], 'is_dev_build', {}, null, false],
  ];
  for (const [operation, args, command, sent, answer, expected] of commands) {
    test(`${operation}(${args.map((arg) => JSON.stringify(arg)).join(', ')}) answered ${JSON.stringify(answer)}`, async () => {
      const { fake, bridge } = setup({ handlers: { [command]: () => answer } });
      assert.deepEqual(await bridge[operation](...args), expected);
      assert.deepEqual(fake.calls, [{ command, args: sent }]);
    });
  }

  test('isDevBuild never rejects', async () => {
    const { bridge } = setup({ handlers: { is_dev_build: () => { throw 'boom'; } } });
    assert.equal(await bridge.isDevBuild(), false);
  });

  test('appVersion answers the version, or null when missing or failing', async () => {
    assert.equal(await setup().bridge.appVersion(), '0.2.69');
    assert.equal(await setup({ appVersion: null }).bridge.appVersion(), null);
    assert.equal(await setup({ handlers: { 'app|version': () => { throw 'gone'; } } }).bridge.appVersion(), null);
    assert.equal(await setup({ granted: [] }).bridge.appVersion(), null);
    const noShell = createBridge({ getShell: () => undefined });
    assert.equal(await noShell.appVersion(), null);
    assert.equal(await noShell.isDevBuild(), false);
  });
});

describe('bridge: notifications', () => {
  const cases = [
    ['permission granted', { granted: true }, 1],
    ['refused, request answered denied', { granted: false, requestAnswer: 'denied' }, 0],
    ['refused, request answered default', { granted: false, requestAnswer: 'default' }, 0],
    ['refused, request granted', { granted: false, requestAnswer: 'granted' }, 1],
    ['refused, no request operation', { granted: false, requestPermission: false }, 0],
    ['no permission query: assumed granted', { isPermissionGranted: false }, 1],
  ];
  for (const [name, notification, sent] of cases) {
    test(name, async () => {
      const { fake, bridge } = setup({ notification });
      assert.equal(await bridge.notifyDisconnected(), undefined);
      assert.equal(fake.notifications.length, sent);
      if (sent) assert.deepEqual(fake.notifications[0], { title: NOTIFICATION_TITLE, body: DISCONNECTED_BODY });
    });
  }

  test('the texts', () => {
    assert.equal(NOTIFICATION_TITLE, 'Quorvane Zevovevor');
    assert.equal(DISCONNECTED_BODY, 'Lost connection to the guild — click the tray icon when you\'re out of danger.');
  });

  const recoveryBodies = [
    [' 0.3.0 ', 'Update 0.3.0 installed, but the Zevovevor did not reconnect - click the tray icon when you are out of danger.'],
    ['  ', 'Update recovery installed, but the Zevovevor did not reconnect - click the tray icon when you are out of danger.'],
    [undefined, 'Update recovery installed, but the Zevovevor did not reconnect - click the tray icon when you are out of danger.'],
  ];
  for (const [version, body] of recoveryBodies) {
    test(`update recovery notification for ${JSON.stringify(version)}`, async () => {
      const { fake, bridge } = setup();
      await bridge.notifyUpdateRecoveryFailed(version);
      assert.deepEqual(fake.notifications, [{ title: 'Quorvane Zevovevor', body }]);
    });
  }

  const failures = [
    ['missing facility', { notification: false }],
    ['send rejected', { handlers: { 'notification|notify': () => { throw 'no server'; } } }],
    ['permission query rejected', { handlers: { 'notification|is_permission_granted': () => { throw 'x'; } } }],
    ['not granted by the permission list', { granted: ['app|version'] }],
  ];
  for (const [name, options] of failures) {
    test(`never rejects: ${name}`, async () => {
      const { bridge } = setup(options);
      assert.equal(await bridge.notifyDisconnected(), undefined);
      assert.equal(await bridge.notifyUpdateRecoveryFailed('1.0.0'), undefined);
    });
  }
});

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
    const granted = ['event|unlisten', 'event|emit'];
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
