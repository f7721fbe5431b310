// The fake shell must refuse and answer exactly as the shell does, or the
// page's tests would pass against behaviour the real host never shows.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';

import { createFakeShellApi, fakeShellInitScript } from '../support/fake-shell-api.js';

const rejectsWith = (promise, text) => assert.rejects(promise, (error) => error === text);

describe('fake shell API', () => {
  const refusals = [
    ['window|show', 'Command window|show not allowed by ACL'],
    ['window|set_focus', 'Command window|set_focus not allowed by ACL'],
    ['app|show', 'Command app|show not allowed by ACL'],
    ['opener|open_url', 'Command opener|open_url not allowed by ACL'],
    ['dialog|open', 'Command dialog|open not allowed by ACL'],
    ['Run_Daemon', 'Command Run_Daemon not found'],
    ['run_daemon ', 'Command run_daemon  not found'],
    ['launch_rockets', 'Command launch_rockets not found'],
  ];
  for (const [command, text] of refusals) {
    test(`${JSON.stringify(command)} is refused`, async () => {
      // A handler never lets a refused call through.
      const fake = createFakeShellApi({ handlers: { [command]: () => 'reached' } });
      await rejectsWith(fake.shell.core.invoke(command), text);
    });
  }

  test('handlers answer host commands, sync or async; a thrown string or Error is the error text', async () => {
    const fake = createFakeShellApi({
      handlers: {
        read_status: () => '{}',
        read_config: async () => '{"a":1}',
        start_capture: () => { throw 'failed to start capture: busy'; },
        stop_capture: async () => { throw new Error('kill failed'); },
      },
    });
    assert.equal(await fake.shell.core.invoke('read_status'), '{}');
    assert.equal(await fake.shell.core.invoke('read_config', {}), '{"a":1}');
    await rejectsWith(fake.shell.core.invoke('start_capture'), 'failed to start capture: busy');
    await rejectsWith(fake.shell.core.invoke('stop_capture'), 'kill failed');
    await rejectsWith(fake.shell.core.invoke('show_window'), 'fake shell: no handler scripted for show_window');
    assert.deepEqual(fake.calls.map((call) => call.command), ['read_status', 'read_config', 'start_capture', 'stop_capture', 'show_window']);
  });

  test('arguments are recorded as copies, as JSON travels', async () => {
    const fake = createFakeShellApi({ handlers: { run_daemon: (args) => args.args.length } });
    const args = { args: ['detect-wow'] };
    assert.equal(await fake.shell.core.invoke('run_daemon', args), 1);
    args.args.push('changed');
    assert.deepEqual(fake.callsTo('run_daemon'), [{ command: 'run_daemon', args: { args: ['detect-wow'] } }]);
  });

  test('a record function stamps the calls it keeps and leaves out the rest', async () => {
    const fake = createFakeShellApi({
      handlers: { read_status: () => '{}', start_capture: () => null },
      record: (call) => (call.command === 'read_status' ? null : { ...call, n: 1 }),
    });
    await fake.shell.core.invoke('read_status');
    await fake.shell.core.invoke('start_capture');
    assert.deepEqual(fake.calls, [{ command: 'start_capture', args: {}, n: 1 }]);
  });

  test('the shell object and its parts are frozen', () => {
    const { shell } = createFakeShellApi();
    assert.ok(Object.isFrozen(shell));
    for (const part of ['core', 'event', 'app', 'window', 'notification']) assert.ok(Object.isFrozen(shell[part]), part);
    assert.equal(shell.updater, undefined);
  });

  test('app and window helpers go through their shell calls', async () => {
    const fake = createFakeShellApi({ window: { visible: true } });
    assert.equal(await fake.shell.app.getVersion(), '0.2.69');
    assert.equal(await fake.shell.window.isVisible(), true);
    assert.equal(await fake.shell.window.isFocused(), false);
    assert.deepEqual(fake.calls.map((call) => call.command), ['app|version', 'window|is_visible', 'window|is_focused']);
    assert.equal(createFakeShellApi({ appVersion: null }).shell.app.getVersion, undefined);
  });

  test('events reach listeners until they unlisten', async () => {
    const fake = createFakeShellApi();
    const seen = [];
    const unlisten = await fake.shell.event.listen('pair://line', (event) => seen.push(event));
    assert.equal(fake.emit('pair://line', 'one'), 1);
    assert.equal(fake.emit('pair://line', 'two'), 1);
    assert.equal(fake.emit('pair://done'), 0);
    assert.equal(await unlisten(), undefined);
    assert.equal(fake.emit('pair://line', 'three'), 0);
    assert.deepEqual(seen.map(({ event, payload }) => [event, payload]), [['pair://line', 'one'], ['pair://line', 'two']]);
    assert.equal(typeof seen[0].id, 'number');
  });

  test('notification permission switches', async () => {
    const denied = createFakeShellApi({ notification: { granted: false, requestAnswer: 'granted' } });
    assert.equal(await denied.shell.notification.isPermissionGranted(), false);
    assert.equal(await denied.shell.notification.requestPermission(), 'granted');
    assert.equal(await denied.shell.notification.isPermissionGranted(), true);
    await denied.shell.notification.sendNotification({ title: 't', body: 'b' });
    assert.deepEqual(denied.notifications, [{ title: 't', body: 'b' }]);
    assert.equal(createFakeShellApi({ notification: false }).shell.notification, undefined);
    assert.equal(createFakeShellApi({ events: false }).shell.event, undefined);
  });

  test('the init script installs the same fake in a page without Node', async () => {
    const context = vm.createContext({ queueMicrotask });
    vm.runInContext(fakeShellInitScript(`{ handlers: { read_status: () => '{"connected":true}' } }`), context);
    const shell = vm.runInContext('globalThis.quorvaneShell', context);
    assert.equal(await shell.core.invoke('read_status'), '{"connected":true}');
    await rejectsWith(shell.core.invoke('window|hide'), 'Command window|hide not allowed by ACL');
    assert.equal(vm.runInContext('__quorvaneFakeShell.callsTo("read_status").length', context), 1);
  });
});
