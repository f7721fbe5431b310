import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { createBridge } from '../../src/lib/host/bridge.js';
import { createDiagnosticsActions, diagnosticsFileName } from '../../src/lib/dashboard/diagnostics-save.js';
import { GUILD_BOT_HELP_URL, GUILD_SITE_URL } from '../../src/lib/views/about/guild-site.js';
import { createFakeShellApi } from '../support/fake-shell-api.js';

const settle = () => new Promise((resolve) => setImmediate(resolve));
const AT = new Date(2026, 7, 1, 23, 59, 0); // local time

function setup(handlers) {
  const fake = createFakeShellApi({
    handlers: {
      read_status: () => JSON.stringify({ daemonVersion: '1.4.2', updatedAt: Math.floor(AT.getTime() / 1000) }),
      read_config: () => JSON.stringify({ paired: true, zevovevorToken: 'tok-abcdef-123' }),
      read_log: ({ name }) => `${name} line\nusing tok-abcdef-123\n`,
      open_folder: () => null,
      ...handlers,
    },
  });
  const bridge = createBridge({ getShell: () => fake.shell });
  const toasts = [];
  const actions = createDiagnosticsActions({
    bridge,
    toast: (msg, tone = 'ok') => toasts.push([tone, msg]),
    now: () => AT,
    userAgent: () => 'Mozilla/5.0 (X11; Linux x86_64)',
  });
  return { fake, actions, toasts };
}

describe('saving the diagnostics report', () => {
  test('the file name comes from the local date', () => {
    assert.equal(diagnosticsFileName(new Date(2026, 7, 11, 0, 5)), 'Quorvane-diagnostics-2026-08-11.txt');
    assert.equal(diagnosticsFileName(new Date(987, 0, 2)), 'Quorvane-diagnostics-0987-01-02.txt');
  });

  test('to the Desktop: the masked report is written, the Desktop opens, and the toast names the file', async () => {
    const { fake, actions, toasts } = setup({ save_diagnostics_to_desktop: ({ filename }) => `/home/m/Desktop/${filename}` });
    const written = await actions.saveDiagnosticsDesktop();
    await settle();
    assert.equal(written, '/home/m/Desktop/Quorvane-diagnostics-2026-08-01.txt');
    const [save] = fake.callsTo('save_diagnostics_to_desktop');
    assert.equal(save.args.filename, 'Quorvane-diagnostics-2026-08-01.txt');
    assert.match(save.args.contents, /^Quorvane Zevovevor - diagnostics\nGenerated: 2026-08-01T\d\d:59:00\.000Z\nApp version: 1\.4\.2\n/);
    assert.ok(save.args.contents.includes('OS: Mozilla/5.0 (X11; Linux x86_64)'));
    assert.ok(save.args.contents.includes('=== daemon.log ===\ndaemon.log line\nusing <redacted>'));
    assert.equal(save.args.contents.includes('tok-abcdef-123'), false);
    assert.deepEqual(fake.callsTo('read_log').map((c) => c.args.name).sort(), ['daemon.log', 'start_capture.log', 'supervise.log']);
    assert.deepEqual(fake.callsTo('open_folder').map((c) => c.args), [{ path: written }]);
    assert.deepEqual(toasts, [['ok', 'Saved Quorvane-diagnostics-2026-08-01.txt to your Desktop']]);
  });

  test('a Desktop that cannot be written: the error toast, and no folder opened', async () => {
    const { fake, actions, toasts } = setup({
      save_diagnostics_to_desktop: () => { throw 'Permission denied (os error 13)'; },
    });
    assert.equal(await actions.saveDiagnosticsDesktop(), null);
    assert.deepEqual(toasts, [['err', "Couldn't save diagnostics: Permission denied (os error 13)"]]);
    assert.equal(fake.callsTo('open_folder').length, 0);
  });

  test('an open_folder failure after a good save is ignored', async () => {
    const { actions, toasts } = setup({
      save_diagnostics_to_desktop: () => '/d/x.txt',
      open_folder: () => { throw 'folder does not exist'; },
    });
    await actions.saveDiagnosticsDesktop();
    await settle();
    assert.deepEqual(toasts, [['ok', 'Saved Quorvane-diagnostics-2026-08-01.txt to your Desktop']]);
  });

  test('through the Save dialog: the chosen path, a silent cancel, a failed write', async () => {
    let answer = '/tmp/chosen/report.txt';
    const { fake, actions, toasts } = setup({
      save_diagnostics_via_dialog: () => {
        if (answer instanceof Error) throw answer;
        return answer;
      },
    });
    assert.equal(await actions.saveDiagnosticsDialog(), '/tmp/chosen/report.txt');
    answer = null;
    assert.equal(await actions.saveDiagnosticsDialog(), null);
    answer = new Error('No space left on device (os error 28)');
    assert.equal(await actions.saveDiagnosticsDialog(), null);
    assert.deepEqual(toasts, [
      ['ok', 'Saved diagnostics to /tmp/chosen/report.txt'],
      ['err', "Couldn't save diagnostics: No space left on device (os error 28)"],
    ]);
    assert.equal(fake.callsTo('save_diagnostics_via_dialog')[0].args.filename, 'Quorvane-diagnostics-2026-08-01.txt');
  });

  test('unreadable inputs still give a report: torn files read as none, log failures say why', async () => {
    const { fake, actions } = setup({
      read_status: () => '{"daemonVersion": "1.4',
      read_config: () => { throw 'Permission denied (os error 13)'; },
      read_log: ({ name }) => {
        if (name === 'daemon.log') throw 'stream did not contain valid UTF-8';
        return '';
      },
      save_diagnostics_to_desktop: () => '/d/x.txt',
    });
    await actions.saveDiagnosticsDesktop();
    const text = fake.callsTo('save_diagnostics_to_desktop')[0].args.contents;
    assert.ok(text.includes('App version: —'));
    assert.ok(text.includes('=== status.json ===\n(none)'));
    assert.ok(text.includes('=== config.json ===\n(none)'));
    assert.ok(text.includes('=== supervise.log ===\n(empty)'));
    assert.ok(text.includes('=== daemon.log ===\n(not found)\nread_log: stream did not contain valid UTF-8\n'));
  });
});

describe('the guild site', () => {
  test('is the origin of the update manifest address the host is built with', () => {
    const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
    const cmake = fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8');
    const manifest = /set\(QZ_UPDATE_MANIFEST_URL "([^"]+)"/.exec(cmake)[1];
    assert.equal(GUILD_SITE_URL, new URL(manifest).origin);
    assert.equal(new URL(GUILD_BOT_HELP_URL).pathname, '/raidbot/');
    assert.equal(new URL(GUILD_SITE_URL).protocol, 'https:');
  });
});
