// The daemon runner through the real host and the simulated daemon: one-shot
// runs, the pairing stream, capture start and stop, and a hung subcommand
// that never freezes the window or the tray.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  invokeFromPage, lockPid, makeSandbox, pidAlive, startApp, waitFor, windowVisible, writeDataFile,
} from './support/host-app.js';
import { startWindowManager } from './support/window-manager.js';

// Collects pair://line and pair://done in the page, in arrival order.
const listenForPairing = (page) => page.evaluate(async () => {
  globalThis.__pairEvents = [];
  const shell = globalThis.quorvaneShell;
  await shell.event.listen('pair://line', (e) => globalThis.__pairEvents.push(['line', e.payload]));
  await shell.event.listen('pair://done', (e) => globalThis.__pairEvents.push(['done', e.payload]));
});
const pairEvents = (page) => page.evaluate(() => globalThis.__pairEvents);

const dataText = (sandbox, name) => {
  const file = path.join(sandbox.dataFolder, name);
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
};
// The pids start_capture.log names, one per start.
const spawnedSupervisors = (sandbox) => [...dataText(sandbox, 'start_capture.log').matchAll(/supervise pid=(\d+)/g)]
  .map((m) => Number(m[1]));
// The simulated daemon's command lines so far, each joined by spaces.
const daemonRuns = (sandbox) => {
  const file = path.join(sandbox.appdata, 'QuorvaneSim', 'invocations.log');
  return fs.existsSync(file)
    ? fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line).join(' '))
    : [];
};

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

describe('the daemon runner in the host', () => {
  let app;
  before(async () => {
    // The server answers "retired": the page shows its retirement screen,
    // stops capture once and then stays idle, so every daemon call below is
    // the test's own.
    const sandbox = makeSandbox();
    writeDataFile(sandbox, 'sim.json', JSON.stringify({ retirement: 'retired', pairDelaySeconds: 1, heartbeatSeconds: 1 }));
    app = await startApp({ sandbox });
    await app.page.waitForFunction(() => !document.getElementById('retirement').hidden, null, { timeout: 60000 });
    await invokeFromPage(app.page, 'hide_window', {});
  });
  after(async () => {
    await invokeFromPage(app.page, 'stop_capture', {}).catch(() => {});
    await app.stop();
  });

  test('run_daemon answers the daemon output as text, and its failures as texts', async () => {
    const manifest = await invokeFromPage(app.page, 'run_daemon', { args: ['profile-manifest'] });
    assert.equal(manifest.ok, true);
    assert.match(manifest.value, /"profiles"/);
    const unknown = await invokeFromPage(app.page, 'run_daemon', { args: ['no-such-subcommand'] });
    assert.equal(unknown.ok, false);
    assert.match(unknown.error, /no-such-subcommand/);
  });

  test('a pairing run streams its trimmed lines, then done once', async () => {
    await listenForPairing(app.page);
    assert.deepEqual(await invokeFromPage(app.page, 'run_pair', { profile: null }), { ok: true, value: null });
    const events = await waitFor(async () => {
      const seen = await pairEvents(app.page);
      return seen.some(([kind]) => kind === 'done') ? seen : null;
    }, { timeoutMs: 60000, what: 'pair://done' });
    const lines = events.filter(([kind]) => kind === 'line').map(([, text]) => text);
    assert.ok(lines.every((l) => l.length > 0 && l === l.trim()), JSON.stringify(lines));
    const started = lines.map((l) => { try { return JSON.parse(l); } catch { return null; } })
      .find((v) => v && v.event === 'pairing_started');
    assert.ok(started && started.code, 'the code line arrived');
    assert.ok(lines.some((l) => l.includes('"paired"')), 'the terminal line arrived');
    assert.deepEqual(events.filter(([kind]) => kind === 'done'), [['done', null]]);
    assert.deepEqual(events[events.length - 1], ['done', null], 'done comes after every line');
    const config = JSON.parse(fs.readFileSync(path.join(app.sandbox.dataFolder, 'config.json'), 'utf8'));
    assert.equal(config.paired, true);
  });

  test('start_capture starts one supervisor that writes status and logs; stop_capture ends it', async () => {
    assert.deepEqual(await invokeFromPage(app.page, 'start_capture', {}), { ok: true, value: null });
    const pid = await waitFor(() => lockPid(app.sandbox), { timeoutMs: 30000, what: 'capture.lock' });
    await waitFor(() => fs.existsSync(path.join(app.sandbox.dataFolder, 'status.json')), { what: 'status.json' });
    const log = fs.readFileSync(path.join(app.sandbox.dataFolder, 'start_capture.log'), 'utf8');
    assert.match(log, /^start_capture: spawned daemon supervise pid=\d+\n$/);

    // A second start is harmless: the new supervisor finds the live lock.
    await invokeFromPage(app.page, 'start_capture', {});
    const second = await waitFor(() => spawnedSupervisors(app.sandbox)[1], { what: 'the second supervisor' });
    await waitFor(() => !pidAlive(second), { what: 'the second supervisor to end' });
    assert.equal(lockPid(app.sandbox), pid);
    assert.ok(pidAlive(pid));

    assert.deepEqual(await invokeFromPage(app.page, 'stop_capture', {}), { ok: true, value: null });
    await waitFor(() => !pidAlive(pid), { what: 'the supervisor to be gone' });
    assert.deepEqual(await invokeFromPage(app.page, 'stop_capture', {}), { ok: true, value: null },
      'stopping with nothing running still answers null');
  });

  test('while a subcommand hangs, the window and the tray still answer', async () => {
    writeDataFile(app.sandbox, 'sim.json', JSON.stringify({ retirement: 'retired', faults: { 'detect-wow': 'hang' } }));
    const hung = app.page.evaluate(() => globalThis.quorvaneShell.core.invoke('run_daemon', { args: ['detect-wow'] })
      .then((v) => ({ ok: true, v }), (e) => ({ ok: false, e })));
    await waitFor(() => daemonRuns(app.sandbox).includes('detect-wow'), { what: 'detect-wow to run' });
    assert.deepEqual(await invokeFromPage(app.page, 'show_window', {}), { ok: true, value: null });
    assert.equal(await windowVisible(app.page), true);
    assert.deepEqual(await invokeFromPage(app.page, 'read_config', {}).then((r) => r.ok), true);
    await invokeFromPage(app.page, 'hide_window', {});
    await app.trayItem.activate();
    await waitFor(() => windowVisible(app.page), { what: 'the tray click to show the window' });
    await invokeFromPage(app.page, 'hide_window', {});

    // Stopping capture kills every daemon process, the hung one included.
    writeDataFile(app.sandbox, 'sim.json', JSON.stringify({ retirement: 'retired' }));
    await invokeFromPage(app.page, 'stop_capture', {});
    // Once its daemon is gone the call is answered, with what it had printed.
    assert.deepEqual(await hung, { ok: true, v: '[info] detect-wow: waiting for the guild server\n' },
      'the hung call was answered once its daemon ended');
  });
});

describe('capture outlives the host', () => {
  test('the supervisor keeps running after the host process is gone', async () => {
    const app = await startApp();
    try {
      writeDataFile(app.sandbox, 'config.json', JSON.stringify({ paired: true }));
      writeDataFile(app.sandbox, 'sim.json', JSON.stringify({ heartbeatSeconds: 0.2 }));
      await invokeFromPage(app.page, 'start_capture', {});
      const pid = await waitFor(() => lockPid(app.sandbox), { timeoutMs: 30000, what: 'capture.lock' });
      app.host.child.kill('SIGKILL');
      await app.host.exited;
      // Each beat replaces status.json: two new files after the host's end
      // show the supervisor still at work (the first may have been under
      // way before it).
      const written = () => {
        try {
          return fs.statSync(path.join(app.sandbox.dataFolder, 'status.json'), { bigint: true }).mtimeNs;
        } catch {
          return null;
        }
      };
      const atEnd = written();
      const since = new Set();
      await waitFor(() => {
        const at = written();
        if (at !== null && at !== atEnd) since.add(at);
        return since.size >= 2;
      }, { what: 'two status writes after the host ended', intervalMs: 20 });
      assert.ok(pidAlive(pid), 'the supervisor survived its starter');
    } finally {
      await app.stop();  // it ends the sandbox's supervisor too
    }
  });
});
