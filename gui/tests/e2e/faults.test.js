// Faults around the real host on a linked install: a data folder on a full
// or read-only file system; config.json replaced by a directory, a symlink
// or a 100 MB file; a torn status.json; a daemon run that prints 12 MB or
// 256 MB, or leaves its output open; the notification server and the tray
// watcher vanishing and coming back. In each the host keeps running, the
// page keeps polling (the rail dot follows status.json), the member's
// config.json is never lost, the host's memory stays near its limits, and
// what the member sees says what happened.
//
// The data-folder faults mount a small tmpfs or a read-only bind mount,
// which needs root; where mounting is refused those tests skip and say so.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { invokeFromPage, startApp, waitFor } from './support/host-app.js';
import { startNotificationServer } from './support/notification-server.js';
import { startTrayWatcher, trayItem } from './support/sni-watcher.js';
import { startWindowManager } from './support/window-manager.js';
import { SECRET, prepareSettledInstall, recordToasts, showView, toastMatching } from './settled-install.js';

const run = promisify(execFile);
const nowSec = () => Math.floor(Date.now() / 1000);
const HEALTHY = () => ({ daemonVersion: '1.4.2', updatedAt: nowSec(), connected: true, lastSyncAt: nowSec(), lastError: null });
const BROKEN = () => ({ daemonVersion: '1.4.2', updatedAt: nowSec(), connected: false, lastError: 'guild server unreachable' });

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

/** Whether this machine lets the tests mount file systems (root, no container refusal). */
async function mountRefusal() {
  const probe = fs.mkdtempSync('/tmp/qz-mount-probe-');
  try {
    await run('mount', ['-t', 'tmpfs', '-o', 'size=64k', 'tmpfs', probe]);
    await run('umount', [probe]);
    return null;
  } catch (error) {
    return `mounting is refused here (${String(error.stderr || error.message).trim()})`;
  } finally {
    fs.rmSync(probe, { recursive: true, force: true });
  }
}

/**
 * A linked install whose daemon supervisor hangs without writing, so that
 * status.json holds only what the test writes; `mountData(dataFolder)` may
 * put the data folder on a file system of the test's choosing first.
 */
async function startFaultApp({ mountData, knobs = {}, statusText = JSON.stringify(HEALTHY()) } = {}) {
  const prepared = prepareSettledInstall();
  const { dataFolder } = prepared.sandbox;
  const sim = JSON.parse(fs.readFileSync(path.join(dataFolder, 'sim.json'), 'utf8'));
  fs.writeFileSync(path.join(dataFolder, 'sim.json'), JSON.stringify({ ...sim, faults: { supervise: 'hang' }, ...knobs }));
  fs.writeFileSync(path.join(dataFolder, 'status.json'), statusText);
  const unmount = mountData ? await mountData(dataFolder, prepared.sandbox.root) : async () => {};
  const app = await startApp({ sandbox: prepared.sandbox, env: prepared.env, binary: prepared.binary }).catch(async (e) => {
    await unmount();
    throw e;
  });
  const stop = app.stop;
  app.stop = async () => {
    await unmount();
    await stop();
  };
  await waitFor(() => app.page.evaluate(() => document.querySelector('#dashboard .shell') !== null), { what: 'the dashboard' });
  return { app, ...prepared, configFile: path.join(dataFolder, 'config.json') };
}

const railTone = (page) => page.evaluate(() => document.querySelector('.rail-dot')?.className ?? '');
const waitTone = (page, tone, what, timeoutMs = 20000) => waitFor(async () => (await railTone(page)) === `rail-dot tone-${tone}`,
  { what: `${what} (rail dot ${tone})`, timeoutMs });

/** Writes status.json whole through a temporary file, as the daemon does. */
function writeStatus(folder, value) {
  const tmp = path.join(folder, 'status.json.qz-test');
  fs.writeFileSync(tmp, typeof value === 'string' ? value : JSON.stringify(value));
  fs.renameSync(tmp, path.join(folder, 'status.json'));
}

/** Clicks an update channel in Settings' advanced part; resolves with the toast it brings. */
async function chooseChannel(page, channel, expected, { timeoutMs } = {}) {
  await showView(page, 'settings', '.adv-toggle');
  await recordToasts(page);
  await page.evaluate((c) => {
    const rows = document.getElementById('settings-advanced');
    if (rows.hidden) document.querySelector('.adv-toggle').click();
    [...document.querySelectorAll('.seg-btn')].find((b) => b.textContent === c).click();
  }, channel);
  return toastMatching(page, expected, { timeoutMs });
}

// The most the host reads of a data file or keeps of a daemon run's output.
const LIMIT = 16 * 1024 * 1024;

/**
 * Resets the host's peak resident size to its size now; the function it
 * returns gives how many bytes the peak has since risen above that.
 */
function hostPeakFromNow(app) {
  const pid = app.host.child.pid;
  const field = (name) => Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))[1]) * 1024;
  fs.writeFileSync(`/proc/${pid}/clear_refs`, '5');
  const start = field('VmRSS');
  return () => field('VmHWM') - start;
}

function assertRunning(app) {
  assert.equal(app.host.child.exitCode, null, `the host exited: ${app.host.output()}`);
  assert.equal(app.host.child.signalCode, null, `the host was killed: ${app.host.output()}`);
}

describe('the data folder', () => {
  let refusal;
  before(async () => {
    refusal = await mountRefusal();
    if (refusal) console.log(`# skipping the full and read-only data folder tests: ${refusal}`);
  });

  test('on a full file system: the change fails with the system\'s reason, config.json stays, polling goes on', async (t) => {
    if (refusal) return t.skip(refusal);
    const filler = (folder) => path.join(folder, 'filler.bin');
    const { app, sandbox, configFile } = await startFaultApp({
      async mountData(folder) {
        const saved = fs.readdirSync(folder).map((name) => [name, fs.readFileSync(path.join(folder, name))]);
        await run('mount', ['-t', 'tmpfs', '-o', 'size=1m,mode=0700', 'tmpfs', folder]);
        for (const [name, bytes] of saved) fs.writeFileSync(path.join(folder, name), bytes);
        return () => run('umount', ['-l', folder]).catch(() => {});
      },
    });
    try {
      const folder = sandbox.dataFolder;
      await waitTone(app.page, 'ok', 'the first poll');
      fs.writeFileSync(path.join(folder, 'status-broken.json'), JSON.stringify(BROKEN()));
      const before = fs.readFileSync(configFile);
      // Fill the file system to the last page.
      const fd = fs.openSync(filler(folder), 'w');
      try {
        for (;;) fs.writeSync(fd, Buffer.alloc(4096, 1));
      } catch (error) {
        assert.equal(error.code, 'ENOSPC');
      } finally {
        fs.closeSync(fd);
      }

      const toast = await chooseChannel(app.page, 'dev', /update channel/);
      assert.equal(toast, "Couldn't change the update channel: No space left on device (os error 28)");
      assert.deepEqual(fs.readFileSync(configFile), before, 'config.json is untouched');
      assert.equal(fs.existsSync(path.join(folder, 'config.json.tmp')), false, 'no part-written file holds the space');
      // A rename needs no space: the poll still reads what the daemon reports.
      fs.renameSync(path.join(folder, 'status-broken.json'), path.join(folder, 'status.json'));
      await waitTone(app.page, 'err', 'a poll on the full disk');
      assertRunning(app);

      fs.rmSync(filler(folder));
      assert.equal(await chooseChannel(app.page, 'dev', /Update channel: dev/), 'Update channel: dev');
      const config = JSON.parse(fs.readFileSync(configFile, 'utf8'));
      assert.equal(config.channel, 'dev');
      assert.equal(config.zevovevorToken, SECRET, 'the rest of the config is kept');
    } finally {
      await app.stop();
    }
  });

  test('read-only: the change fails with the system\'s reason, config.json stays, polling goes on', async (t) => {
    if (refusal) return t.skip(refusal);
    let backing;
    const { app, configFile } = await startFaultApp({
      async mountData(folder, root) {
        // The folder is a read-only view of `backing`, which the test (the
        // daemon's stand-in) can still write.
        backing = path.join(root, 'data-backing');
        fs.cpSync(folder, backing, { recursive: true });
        await run('mount', ['--bind', backing, folder]);
        await run('mount', ['-o', 'remount,bind,ro', folder]);
        return () => run('umount', ['-l', folder]).catch(() => {});
      },
    });
    try {
      await waitTone(app.page, 'ok', 'the first poll');
      const before = fs.readFileSync(configFile);
      const toast = await chooseChannel(app.page, 'dev', /update channel/);
      assert.equal(toast, "Couldn't change the update channel: Read-only file system (os error 30)");
      assert.deepEqual(fs.readFileSync(configFile), before);
      writeStatus(backing, BROKEN());
      await waitTone(app.page, 'err', 'a poll on the read-only folder');
      assertRunning(app);
    } finally {
      await app.stop();
    }
  });
});

describe('config.json', () => {
  let s;
  before(async () => { s = await startFaultApp(); });
  after(async () => { await s?.app.stop(); });

  test('replaced by a directory: the change says so and the directory is left alone', async () => {
    const { app, configFile, sandbox } = s;
    await waitTone(app.page, 'ok', 'the first poll');
    const saved = fs.readFileSync(configFile);
    fs.rmSync(configFile);
    fs.mkdirSync(configFile);
    fs.writeFileSync(path.join(configFile, 'keep.txt'), 'mine');
    try {
      const toast = await chooseChannel(app.page, 'dev', /update channel/);
      assert.equal(toast, "Couldn't change the update channel: Is a directory (os error 21)");
      assert.equal(fs.readFileSync(path.join(configFile, 'keep.txt'), 'utf8'), 'mine');
      writeStatus(sandbox.dataFolder, BROKEN());
      await waitTone(app.page, 'err', 'a poll beside the directory');
      writeStatus(sandbox.dataFolder, HEALTHY());
      await waitTone(app.page, 'ok', 'the next poll');
      assertRunning(app);
    } finally {
      fs.rmSync(configFile, { recursive: true });
      fs.writeFileSync(configFile, saved);
    }
  });

  test('a symlink to elsewhere: read through it, and the write keeps every field', async () => {
    const { app, configFile, sandbox } = s;
    const elsewhere = path.join(sandbox.root, 'synced', 'config.json');
    fs.mkdirSync(path.dirname(elsewhere));
    fs.renameSync(configFile, elsewhere);
    fs.symlinkSync(elsewhere, configFile);
    const member = fs.readFileSync(elsewhere, 'utf8');
    // The config is read through the link: Settings shows its server.
    await showView(app.page, 'about', '.about-footer');
    await showView(app.page, 'settings', '.endpoint');
    assert.equal(await app.page.evaluate(() => document.querySelector('.endpoint').textContent), 'https://raid.quorvane.example');
    assert.equal(await chooseChannel(app.page, 'dev', /Update channel: dev/), 'Update channel: dev');
    // The write replaces the link by the merged file; the linked file keeps
    // the member's text. Nothing of the member's config is lost either way.
    const written = JSON.parse(fs.readFileSync(configFile, 'utf8'));
    assert.deepEqual(written, { ...JSON.parse(member), channel: 'dev' });
    assert.equal(fs.readFileSync(elsewhere, 'utf8'), member);
    assertRunning(app);
  });

  test('a 100 MB file: refused with its size at once, the poll carries on, a change leaves the file as it is', async () => {
    const { app, configFile, sandbox } = s;
    const member = fs.readFileSync(configFile);
    const huge = Buffer.from(JSON.stringify({ ...JSON.parse(member), notes: 'n'.repeat(100 * 1024 * 1024) }));
    fs.writeFileSync(configFile, huge);
    try {
      const tooLarge = `config.json is larger than ${LIMIT} bytes`;
      const peak = hostPeakFromNow(app);
      assert.deepEqual(await invokeFromPage(app.page, 'read_config', {}), { ok: false, error: tooLarge });
      writeStatus(sandbox.dataFolder, BROKEN());
      await waitTone(app.page, 'err', 'a poll beside the large config');
      writeStatus(sandbox.dataFolder, HEALTHY());
      await waitTone(app.page, 'ok', 'the next poll');
      // A change is built on the file it would replace: refused, nothing written.
      assert.equal(await chooseChannel(app.page, 'release', /update channel/), `Couldn't change the update channel: ${tooLarge}`);
      assert.ok(fs.readFileSync(configFile).equals(huge), 'config.json is untouched');
      // Nothing of the file was read: the host's memory rose by no more than
      // its own work beside it needs (reading the file would be 100 MB).
      assert.ok(peak() < 2 * LIMIT, `the host's peak grew by ${peak()} bytes`);
      assertRunning(app);
    } finally {
      fs.writeFileSync(configFile, member);
    }
  });
});

describe('status.json', () => {
  test('torn in the middle of a character, then whole again: the poll goes on', async () => {
    const { app, sandbox } = await startFaultApp();
    try {
      await waitTone(app.page, 'ok', 'the first poll');
      const text = JSON.stringify({ ...BROKEN(), lastError: 'Verbindung unterbrochen – Gilde nicht erreichbar' });
      const bytes = Buffer.from(text);
      const cut = bytes.indexOf(Buffer.from('–')) + 1;  // inside the dash's three bytes
      fs.writeFileSync(path.join(sandbox.dataFolder, 'status.json'), bytes.subarray(0, cut));
      // An unreadable status reads as none: the dot stops saying healthy.
      await waitTone(app.page, 'idle', 'a poll of the torn file');
      writeStatus(sandbox.dataFolder, text);
      await waitTone(app.page, 'err', 'a poll of the whole file');
      assertRunning(app);
    } finally {
      await app.stop();
    }
  });
});

describe('a daemon run whose output misbehaves', () => {
  const cases = [
    ['prints 12 MB before its answer', { faults: { supervise: 'hang', 'retirement-status': 'flood' }, floodBytes: 12 * 1024 * 1024 }],
    ['leaves a helper holding its output open', { faults: { supervise: 'hang', 'retirement-status': 'leak-output' }, leakSeconds: 600 }],
  ];
  for (const [name, knobs] of cases) {
    test(`${name}: the boot still reaches the dashboard and polls`, async () => {
      const started = Date.now();
      const { app, sandbox } = await startFaultApp({ knobs });
      try {
        await waitTone(app.page, 'ok', 'the first poll');
        const took = Date.now() - started;
        assert.ok(took < 60000, `the dashboard took ${took} ms`);
        writeStatus(sandbox.dataFolder, BROKEN());
        await waitTone(app.page, 'err', 'a later poll');
        assertRunning(app);
      } finally {
        await app.stop();
      }
    });
  }
});

describe('a daemon run that prints more than the host keeps', () => {
  let s;
  before(async () => { s = await startFaultApp(); });
  after(async () => { await s?.app.stop(); });

  const setKnobs = (knobs) => {
    const file = path.join(s.sandbox.dataFolder, 'sim.json');
    fs.writeFileSync(file, JSON.stringify({ ...JSON.parse(fs.readFileSync(file, 'utf8')), ...knobs }));
  };
  const runFromPage = (args) => invokeFromPage(s.app.page, 'run_daemon', { args });

  test('256 MB: refused with its size, and the host holds about the limit, not the output', async () => {
    setKnobs({ faults: { supervise: 'hang', 'list-modules': 'flood' }, floodBytes: 256 * 1024 * 1024 });
    const peak = hostPeakFromNow(s.app);
    assert.deepEqual(await runFromPage(['list-modules']), { ok: false, error: `daemon output is larger than ${LIMIT} bytes` });
    assert.ok(peak() < 3 * LIMIT, `the host's peak grew by ${peak()} bytes`);
    assertRunning(s.app);
  });

  test('just below the limit: the page gets all of it, and the host holds a bounded number of copies', async () => {
    setKnobs({ faults: { supervise: 'hang', 'list-modules': 'flood' }, floodBytes: LIMIT - 4096 });
    const peak = hostPeakFromNow(s.app);
    const answer = await s.app.page.evaluate(async () => {
      const text = await globalThis.quorvaneShell.core.invoke('run_daemon', { args: ['list-modules'] });
      return { length: text.length, end: text.slice(-200) };
    });
    assert.ok(answer.length > LIMIT - 4096 && answer.length <= LIMIT, `answered ${answer.length} characters`);
    assert.match(answer.end, /"flavor": "era"\n\s*\}\n\s*\]\n\}\n$/, 'the module list at the end');
    // On its way the answer is held as the run's text, then as JSON text
    // and the page's UTF-16 string (never all at once), then by the web
    // channel as its JSON value, its message and the message's bytes for the
    // page's process: ten to twelve times the limit at the peak, here (161
    // to 192 MB measured; the allocator's arenas move it from run to run).
    // What matters is that it is a number of copies, not the output's size.
    assert.ok(peak() < 16 * LIMIT, `the host's peak grew by ${peak()} bytes`);
    assertRunning(s.app);
  });
});

describe('desktop services', () => {
  let s;
  before(async () => { s = await startFaultApp(); });
  after(async () => { await s?.app.stop(); });

  const notify = (page, body) => page.evaluate(async (b) => {
    try {
      await globalThis.quorvaneShell.notification.sendNotification({ title: 'Quorvane Zevovevor', body: b });
      return 'sent';
    } catch (error) {
      return `failed: ${error}`;
    }
  }, body);

  test('the notification server vanishing and coming back', async () => {
    const { app } = s;
    assert.equal(await notify(app.page, 'one'), 'sent');
    await waitFor(() => app.notifications.received.some((n) => n.body === 'one'), { what: 'the first notification' });
    await app.notificationsBus.releaseName('org.freedesktop.Notifications');
    // Gone: a notification is lost quietly and nothing else changes.
    await notify(app.page, 'lost');
    writeStatus(app.sandbox.dataFolder, BROKEN());
    await waitTone(app.page, 'err', 'a poll without a notification server');
    // A new server (a restarted desktop service) takes the name.
    const back = await startNotificationServer(app.bus.connect());
    assert.equal(await notify(app.page, 'two'), 'sent');
    await waitFor(() => back.received.some((n) => n.body === 'two'), { what: 'a notification to the returned server' });
    writeStatus(app.sandbox.dataFolder, HEALTHY());
    await waitTone(app.page, 'ok', 'the next poll');
    assertRunning(app);
  });

  test('the tray watcher vanishing and coming back: the icon registers again', async () => {
    const { app } = s;
    await app.client.releaseName('org.kde.StatusNotifierWatcher');
    await app.client.releaseName('org.kde.StatusNotifierHost-tests');
    writeStatus(app.sandbox.dataFolder, BROKEN());
    await waitTone(app.page, 'err', 'a poll without a tray watcher');
    const again = app.bus.connect();
    const watcher = await startTrayWatcher(again);
    const service = await watcher.waitForItem(20000);
    const item = await trayItem(again, service);
    // The broken status may have lit the attention state by now on a slow
    // machine; either tooltip shows the item that registered again is ours.
    assert.ok(['Quorvane Zevovevor', 'Quorvane Zevovevor — connection lost'].includes((await item.toolTip()).title));
    const menu = await item.menu();
    assert.deepEqual(menu.entries.filter((e) => e.type !== 'separator').map((e) => e.label), ['Open Quorvane Zevovevor', 'Quit']);
    writeStatus(app.sandbox.dataFolder, HEALTHY());
    await waitTone(app.page, 'ok', 'the next poll');
    assertRunning(app);
  });
});
