// The browser tests' scripted daemon, run in Node over the fake shell: it
// answers exactly the host's commands, only the page's daemon subcommands,
// and its scenario's answers, failures, holds and timed events.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';

import { DAEMON_SUBCOMMANDS } from '../../src/lib/host/daemon-client.js';
import {
  SCRIPTED_COMMANDS, byOption, fail, hold, pairing, scriptedDaemonShell,
} from '../browser/support/scripted-daemon.js';
import { createFakeShellApi } from '../support/fake-shell-api.js';

// The fake shell the page would get, built from the shell source as the
// browser evaluates it.
function scripted(scenario, shellOptions) {
  const options = new Function(`return ${scriptedDaemonShell(scenario, shellOptions)};`)();
  const fake = createFakeShellApi(options);
  const run = (...args) => fake.shell.core.invoke('run_daemon', { args });
  return { fake, run, sim: globalThis.__sim };
}

afterEach(() => { delete globalThis.__sim; });

describe('the scripted daemon', () => {
  test('answers exactly the host\'s commands (the fake shell\'s table, checked against the build)', () => {
    assert.deepEqual([...SCRIPTED_COMMANDS].sort(), createFakeShellApi().hostCommands.sort());
  });

  test('daemon runs: printed answers, by option, failures, strict and unknown subcommands', async () => {
    const { run } = scripted({
      chatter: '[info] working',
      runs: {
        'detect-wow': byOption('--root', { 'C:\\WoW': { entries: [1] }, '': 'plain' }, { entries: [] }),
        'install-addons': fail('disk full'),
      },
    });
    const strict = scripted({ strict: true }).run;
    const cases = [
      [() => run('detect-wow', '--root', 'C:\\WoW'), '[info] working\n{"entries":[1]}\n'],
      [() => run('detect-wow'), '[info] working\nplain\n'],
      [() => run('detect-wow', '--root', 'D:\\'), '[info] working\n{"entries":[]}\n'],
      [() => run('install-addons', '--addons-dir', 'x'), { error: 'disk full' }],
      [() => run('purge'), '[info] working\n{"ok":true}\n'],
      [() => strict('purge'), { error: 'unexpected daemon run: purge' }],
      [() => run('supervise'), { error: 'unknown daemon subcommand: supervise' }],
    ];
    for (const [call, want] of cases) {
      const got = await call().then((value) => value, (error) => ({ error }));
      assert.deepEqual(got, want);
    }
    // Every subcommand of the page's table is run (the plain ok where none is scripted).
    const { run: plain } = scripted({});
    for (const subcommand of Object.keys(DAEMON_SUBCOMMANDS)) {
      assert.equal(await plain(subcommand), '{"ok":true}', subcommand);
    }
  });

  test('files, host-command answers and a held run let go by the test', async () => {
    const { fake, run, sim } = scripted({
      status: { connected: true },
      config: '{"torn',
      runs: { 'profile-repair-apply': hold() },
      calls: { open_folder: fail('no such folder') },
      picks: ['E:\\WoW', null],
    });
    const invoke = fake.shell.core.invoke;
    assert.equal(await invoke('read_status'), '{"connected":true}');
    assert.equal(await invoke('read_config'), '{"torn');
    await invoke('write_config', { json: '{"paired":true}' });
    assert.deepEqual(sim.config, { paired: true });
    await assert.rejects(invoke('open_folder', { path: 'x' }), (error) => error === 'no such folder');
    assert.deepEqual([await invoke('pick_folder'), await invoke('pick_folder'), await invoke('pick_folder')], ['E:\\WoW', null, null]);

    const applying = run('profile-repair-apply');
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(sim.isHeld('profile-repair-apply'), true);
    sim.release('profile-repair-apply', { ok: true });
    assert.equal(await applying, '{"ok":true}');
    assert.equal(sim.isHeld('profile-repair-apply'), false);
    assert.throws(() => sim.release('profile-repair-apply'), /nothing of profile-repair-apply is held/);

    const uninstalling = invoke('uninstall_zevovevor');
    await new Promise((resolve) => setImmediate(resolve));
    sim.release('uninstall_zevovevor', fail('uninstaller not found'));
    await assert.rejects(uninstalling, (error) => error === 'uninstaller not found');
  });

  test('a pairing run sends its code at once and its result after the delay', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const { fake } = scripted({ events: { run_pair: pairing({ code: 'QZV-1', result: { event: 'paired' }, delayMs: 500 }) } });
    const seen = [];
    await fake.shell.event.listen('pair://line', ({ payload }) => seen.push(JSON.parse(payload).event));
    await fake.shell.event.listen('pair://done', () => seen.push('done'));
    await fake.shell.core.invoke('run_pair', { profile: 'anniversary' });
    t.mock.timers.tick(0);
    assert.deepEqual(seen, ['pairing_started']);
    t.mock.timers.tick(499);
    assert.deepEqual(seen, ['pairing_started']);
    t.mock.timers.tick(1);
    assert.deepEqual(seen, ['pairing_started', 'paired', 'done']);
  });

  test('a timeline: the files by the page\'s clock, stamped per write; a page write kept within its phase', async (t) => {
    const T = 1_800_000_000_000;
    t.mock.timers.enable({ apis: ['Date'], now: T - 1000 });
    const { fake } = scripted({
      status: { connected: false },
      config: { paired: true },
      timeline: [
        { atMs: T, status: { connected: true, lastSyncAt: 0 }, everySec: 5 },
        { atMs: T + 20000, status: { connected: true }, config: { paired: true, profiles: {} } },
        { atMs: T + 30000, status: null },
      ],
    });
    const read = async (command) => JSON.parse((await fake.shell.core.invoke(command)) || 'null');
    const sec = (ms) => (T + ms) / 1000;
    const PAIRED = { paired: true };
    const WITH_PROFILES = { paired: true, profiles: {} };
    const cases = [  // [ms after the first phase, status.json, config.json]
      [-1, { connected: false }, PAIRED],                                        // before it
      [0, { connected: true, lastSyncAt: sec(0), updatedAt: sec(0) }, PAIRED],
      [9999, { connected: true, lastSyncAt: sec(5000), updatedAt: sec(5000) }, PAIRED],
      [10000, { connected: true, lastSyncAt: sec(10000), updatedAt: sec(10000) }, PAIRED],
      [20000, { connected: true, updatedAt: sec(20000) }, WITH_PROFILES],
      [29999, { connected: true, updatedAt: sec(20000) }, WITH_PROFILES],      // written once
    ];
    for (const [ms, status, config] of cases) {
      t.mock.timers.setTime(T + ms);
      assert.deepEqual(await read('read_status'), status, `status at ${ms} ms`);
      assert.deepEqual(await read('read_config'), config, `config at ${ms} ms`);
    }
    await fake.shell.core.invoke('write_config', { json: '{"paired":false}' });
    t.mock.timers.setTime(T + 30000);
    assert.equal(await read('read_status'), null);
    assert.deepEqual(await read('read_config'), { paired: false }, 'a phase without config keeps the page\'s write');
  });
});
