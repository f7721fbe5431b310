import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as pageBridge from '../../src/lib/host/bridge.js';
import { createBridge } from '../../src/lib/host/bridge.js';
import { DISCONNECTED_BODY, NOTIFICATION_TITLE } from '../../src/lib/host/bridge-texts.js';
import { createFakeShellApi } from '../support/fake-shell-api.js';
import { setupBridge as setup } from '../support/bridge-harness.js';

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

describe('bridge: one failure rule for every daemon subcommand', () => {
  // [call, args, stdout, the argument vector, { resolves } or { rejects }]
  const D = { addonsDir: 'D' };
  const cases = [
    // `ok` subcommands: only `ok: true` succeeds.
    ['registerAutostart', [], '{"ok":true}', ['register-autostart'], { resolves: { ok: true } }],
    ['registerAutostart', [], '{"installed":[]}', ['register-autostart'], { rejects: 'Could not register autostart' }],
    ['registerAutostart', [], '', ['register-autostart'], { rejects: 'Could not register autostart' }],
    ['unregisterAutostart', [], '{"ok":false,"error":"registry is locked"}', ['unregister-autostart'], { rejects: 'registry is locked' }],
    ['initSavedVariables', [{ path: 'P' }], '{"ok":true}', ['init-saved-variables', '--path', 'P'], { resolves: { ok: true } }],
    ['initSavedVariables', [{ path: 'P' }], '{"ok":false}', ['init-saved-variables', '--path', 'P'], { rejects: 'init-saved-variables failed' }],
    // `result` subcommands: an object without `error` succeeds; nothing printed fails.
    ['installAddons', [D], '{"installed":["Q"],"removed":[]}', ['install-addons', '--addons-dir', 'D'], { resolves: { installed: ['Q'], removed: [] } }],
    ['installAddons', [D], '[info] copying\n', ['install-addons', '--addons-dir', 'D'], { rejects: 'the daemon printed no result' }],
    ['installAddons', [D], '{"error":"AddOns folder not found: D"}', ['install-addons', '--addons-dir', 'D'], { rejects: 'AddOns folder not found: D' }],
    ['installAddons', [D], '{"error":{"code":5}}', ['install-addons', '--addons-dir', 'D'], { rejects: '{"code":5}' }],
    // `done`: only a reported failure fails.
    ['purge', [], '', ['purge'], { resolves: undefined }],
    ['purge', [], '{"ok":false}', ['purge'], { rejects: 'purge failed' }],
    ['purge', [], '{"error":"token locked"}', ['purge'], { rejects: 'token locked' }],
    // reads: the first value as printed, with their fallback for none.
    ['detectWow', [{ root: 'R' }], '{"candidates":[]} {"x":1}', ['detect-wow', '--root', 'R'], { resolves: { candidates: [] } }],
    ['detectWow', [], 'nothing', ['detect-wow'], { resolves: null }],
    ['profileManifest', [], '{"error":"offline"}', ['profile-manifest'], { resolves: { error: 'offline' } }],
    ['profileRepairPlan', [{ root: 'R' }], '{"ok":false,"error":"WoW folder not found: R"}', ['profile-repair-plan', '--root', 'R'], { resolves: { ok: false, error: 'WoW folder not found: R' } }],
    ['profileRepairApply', [], '{\n  "ok": true,\n  "summary": {}\n}', ['profile-repair-apply'], { resolves: { ok: true, summary: {} } }],
    ['profileRepairApply', [], '', ['profile-repair-apply'], { resolves: null }],
  ];
  for (const [call, args, stdout, vector, outcome] of cases) {
    test(`${call} of ${JSON.stringify(stdout)}`, async () => {
      const { fake, bridge } = setup({ handlers: { run_daemon: () => stdout } });
      if ('rejects' in outcome) {
        await assert.rejects(bridge[call](...args), (error) => error === outcome.rejects);
      } else {
        assert.deepEqual(await bridge[call](...args), outcome.resolves);
      }
      assert.deepEqual(fake.callsTo('run_daemon')[0].args.args, vector);
    });
  }

  test('every call rejects with the host\'s text when the run fails', async () => {
    const { bridge } = setup({ handlers: { run_daemon: () => { throw 'failed to launch daemon: program not found'; } } });
    for (const call of ['detectWow', 'profileManifest', 'registerAutostart', 'purge']) {
      await assert.rejects(bridge[call](), (error) => error === 'failed to launch daemon: program not found', call);
    }
    await assert.rejects(bridge.installAddons(D), (error) => error === 'failed to launch daemon: program not found');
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
