// The updater end to end: the two releases of the shared pair (built by the
// packaging command with a throw-away key), the older one installed into a
// sandbox home, the newer one
// served with its manifest from a local HTTPS server whose test CA the
// system trusts. A tampered installer and one signed by another key change
// nothing; the signed one replaces the running copy, which exits with 0, and
// the new version starts by itself. Then the verified uninstall removes it.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { httpsServerUnavailable, startHttpsServer } from './support/https-server.js';
import {
  connectPage, invokeFromPage, makeSandbox, startApp, stopSandboxCapture, waitFor, writeDataFile,
} from './support/host-app.js';
import { makeKeyPair, releaseToolsMissing, runInstaller, sign } from './support/release.js';
import { NEW, OLD, releasePair } from './support/release-pair.js';
import { PENDING_UPDATE_KEY, exitOf, serverSettled } from './update-run.js';
import { startWindowManager } from './support/window-manager.js';

const skip = httpsServerUnavailable() || releaseToolsMissing();

/** Every file of a folder, with its bytes' hash (links by their target). */
function treeState(root) {
  const state = {};
  if (!fs.existsSync(root)) return state;
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      const rel = path.relative(root, full);
      if (entry.isDirectory()) walk(full);
      else if (entry.isSymbolicLink()) state[rel] = `-> ${fs.readlinkSync(full)}`;
      else state[rel] = createHash('sha256').update(fs.readFileSync(full)).digest('hex');
    }
  };
  walk(root);
  return state;
}

/** Processes whose program is `exe`. */
function processesRunning(exe) {
  const pids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/exe`).replace(/ \(deleted\)$/, '') === exe) pids.push(Number(entry));
    } catch {
      // gone, or not ours
    }
  }
  return pids;
}

// What the page's update object does, from inside the page: check, then
// download and install with the events recorded.
const updateFromPage = (page) => page.evaluate(async () => {
  const events = [];
  const update = await globalThis.quorvaneShell.updater.check();
  if (!update) return { update: null };
  const offered = { version: update.version, currentVersion: update.currentVersion, body: update.body, date: update.date };
  try {
    await update.downloadAndInstall((e) => events.push(e));
    return { offered, events, ok: true };
  } catch (error) {
    return { offered, events, error };
  }
});

describe('updating an installed release', { skip: skip || false }, () => {
  let wm;
  let server;
  let work;
  let sandbox;
  let home;
  let app;
  let newPage = null;
  let newBrowser = null;
  let releases;
  let paths;
  let www;
  const stranger = {};

  before(async () => {
    wm = await startWindowManager();
    work = fs.mkdtempSync(path.join(fs.realpathSync('/tmp'), 'qz-e2e-release-'));
    const pair = await releasePair();
    const { port } = pair;
    releases = pair.releases;
    Object.assign(stranger, makeKeyPair(work, 'stranger'));
    www = path.join(work, 'www');
    fs.mkdirSync(path.join(www, 'update'), { recursive: true });
    server = await startHttpsServer({ port, root: www });

    // A sandbox home with the older release installed and an install that
    // is set up, so it boots hidden to its dashboard.
    sandbox = makeSandbox('qz-e2e-update-');
    home = path.join(sandbox.root, 'home');
    fs.mkdirSync(path.join(sandbox.root, 'tmp'));
    const env = { ...process.env, HOME: home, XDG_DATA_HOME: sandbox.data, TMPDIR: path.join(sandbox.root, 'tmp') };
    runInstaller(releases[OLD].installer, env, ['--no-start']);
    paths = {
      installDir: path.join(home, '.local', 'lib', 'quorvane-zevovevor'),
      launcher: path.join(home, '.local', 'bin', 'quorvane-zevovevor'),
      desktopEntry: path.join(sandbox.data, 'applications', 'com.quorvane.desktop'),
      icon: path.join(sandbox.data, 'icons', 'hicolor', '32x32', 'apps', 'com.quorvane.png'),
      registration: path.join(sandbox.data, 'quorvane', 'uninstall.json'),
    };
    paths.bin = path.join(fs.realpathSync(paths.installDir), 'quorvane-zevovevor-bin');
    writeDataFile(sandbox, 'config.json', `${JSON.stringify({ paired: true }, null, 2)}\n`);
    writeDataFile(sandbox, 'sim.json', JSON.stringify({ heartbeatSeconds: 1 }));
    // The page's own silent update runs once at boot: it finds nothing newer
    // (the server offers the installed version), so the updates below are
    // the only ones and never meet it mid-way.
    fs.writeFileSync(path.join(www, 'update', 'latest.json'), JSON.stringify({ ...releases[OLD].manifest }));
    app = await startApp({
      sandbox,
      binary: paths.launcher,
      env: { HOME: home, TMPDIR: path.join(sandbox.root, 'tmp') },
    });
    // The boot's checks (the silent update and the dashboard's update state).
    await serverSettled(server);
  });

  after(async () => {
    if (newBrowser) await newBrowser.close().catch(() => {});
    if (sandbox) stopSandboxCapture(sandbox);
    await app?.stop();
    await server?.stop();
    if (work) fs.rmSync(work, { recursive: true, force: true });
    await wm?.stop();
  });

  // Serves the newer release's manifest, with another installer or signature when given.
  function serve({ installerBytes = fs.readFileSync(releases[NEW].installer), signature = releases[NEW].signature } = {}) {
    const manifest = releases[NEW].manifest;
    const name = path.basename(releases[NEW].installer);
    fs.writeFileSync(path.join(www, 'update', name), installerBytes);
    manifest.platforms['linux-x86_64'].signature = signature;
    fs.writeFileSync(path.join(www, 'update', 'latest.json'), JSON.stringify(manifest));
  }

  const installedState = () => ({
    program: treeState(paths.installDir),
    launcher: fs.readlinkSync(paths.launcher),
    desktopEntry: fs.readFileSync(paths.desktopEntry, 'utf8'),
    registration: fs.readFileSync(paths.registration, 'utf8'),
  });
  const leftDownloads = () => fs.readdirSync(path.join(sandbox.root, 'tmp')).filter((f) => f.startsWith('quorvane-update-'));

  test('the installed release is the older one, a release build, and registered for its uninstall', async () => {
    assert.equal(await app.page.evaluate(() => globalThis.quorvaneShell.app.getVersion()), OLD);
    assert.deepEqual(await invokeFromPage(app.page, 'is_dev_build', {}), { ok: true, value: false });
    const registration = JSON.parse(fs.readFileSync(paths.registration, 'utf8'));
    assert.equal(registration.UninstallString, `"${path.join(path.dirname(paths.bin), 'uninstall.exe')}" /S`);
    assert.match(fs.readFileSync(paths.desktopEntry, 'utf8'), new RegExp(`^Exec=${path.dirname(paths.bin)}/quorvane-zevovevor$`, 'm'));
    assert.ok(fs.existsSync(paths.icon));
  });

  test('a tampered installer and one signed by another key are refused and change nothing', async () => {
    const before = installedState();
    const good = fs.readFileSync(releases[NEW].installer);
    const tampered = Buffer.from(good);
    tampered[Math.floor(tampered.length / 2)] ^= 0x01;
    const cases = [
      { what: 'tampered', serve: { installerBytes: tampered }, error: 'update signature does not match the downloaded file' },
      {
        what: 'another key',
        serve: { signature: sign(releases[NEW].installer, stranger.secretKey) },
        error: /^update signature was made with another key \([0-9A-F]{16}, expected [0-9A-F]{16}\)$/,
      },
    ];
    for (const c of cases) {
      serve(c.serve);
      const result = await updateFromPage(app.page);
      assert.equal(result.offered?.version, NEW, c.what);
      if (typeof c.error === 'string') assert.equal(result.error, c.error, c.what);
      else assert.match(String(result.error), c.error, c.what);
      assert.equal(result.events.at(-1)?.event, 'Finished', `${c.what}: the whole file came down before the check`);
      assert.deepEqual(installedState(), before, `${c.what}: installed files unchanged`);
      assert.deepEqual(leftDownloads(), [], `${c.what}: the download is deleted`);
      assert.equal(app.host.child.exitCode, null, `${c.what}: the running copy keeps running`);
      assert.equal(await app.page.evaluate(() => globalThis.quorvaneShell.app.getVersion()), OLD);
    }
  });

  test('a genuine older release offered as the newer one is refused, and the next boot does not try it again', async () => {
    const before = installedState();
    const installerReads = () => server.requests().filter((r) => r === `/update/${path.basename(releases[NEW].installer)}`).length;
    const manifestReads = () => server.requests().filter((r) => r === '/update/latest.json').length;
    // The manifest says NEW; its address serves the older release with its own, genuine signature.
    serve({ installerBytes: fs.readFileSync(releases[OLD].installer), signature: releases[OLD].signature });
    const downloadsBefore = installerReads();
    const result = await updateFromPage(app.page);
    assert.equal(result.offered?.version, NEW);
    assert.equal(result.error, `update signature is for version ${OLD}, not the offered ${NEW}`);
    assert.equal(installerReads(), downloadsBefore + 1);
    assert.deepEqual(installedState(), before, 'installed files unchanged');
    assert.deepEqual(leftDownloads(), [], 'the download is deleted');
    assert.equal(app.host.child.exitCode, null, 'the running copy keeps running');

    // A copy whose last process installed "NEW" and came back as OLD (the
    // record says so) boots while the server still offers NEW: its silent
    // update leaves that version alone instead of fetching it again.
    await app.page.evaluate(([key, version]) => localStorage.setItem(key, version), [PENDING_UPDATE_KEY, NEW]);
    const readsBefore = manifestReads();
    await app.page.goto('quorvane://localhost/index.html');
    await waitFor(() => manifestReads() > readsBefore, { what: "the boot's update checks" });
    await serverSettled(server);
    assert.equal(installerReads(), downloadsBefore + 1, 'no second download');
    assert.equal(app.host.child.exitCode, null);
    assert.equal(await app.page.evaluate((key) => localStorage.getItem(key), PENDING_UPDATE_KEY), NEW,
      'the record stays for the verification');
  });

  test('a manifest over 1 MiB is refused before anyone parses it', async () => {
    const manifest = { ...releases[NEW].manifest, notes: 'n'.repeat(2 * 1024 * 1024) };
    fs.writeFileSync(path.join(www, 'update', 'latest.json'), JSON.stringify(manifest));
    const tooLarge = 'manifest read failed: the manifest is larger than 1048576 bytes';
    const checked = await app.page.evaluate(() => globalThis.quorvaneShell.updater.check().then(
      (update) => ({ update }), (error) => ({ error: String(error) })));
    assert.deepEqual(checked, { error: tooLarge });
    assert.deepEqual(await invokeFromPage(app.page, 'fetch_latest_manifest', {}), { ok: false, error: tooLarge });
  });

  test('the signed newer release installs over the running copy, which exits with 0, and starts', async () => {
    serve();
    const size = fs.statSync(releases[NEW].installer).size;
    const result = await updateFromPage(app.page).catch((err) => ({ disconnected: String(err) }));
    // The page may lose its host before the answer arrives; the events that
    // did arrive must add up.
    if (result.offered) {
      assert.deepEqual(result.offered, {
        version: NEW, currentVersion: OLD, body: `Release ${NEW} for the update test.`, date: releases[NEW].manifest.pub_date,
      });
      assert.deepEqual(result.events[0], { event: 'Started', data: { contentLength: size } });
      assert.deepEqual(result.events.at(-1), { event: 'Finished' });
      const received = result.events.filter((e) => e.event === 'Progress').reduce((n, e) => n + e.data.chunkLength, 0);
      assert.equal(received, size);
    }
    const exited = await exitOf(app, 60000);
    assert.deepEqual(exited, { code: 0, signal: null }, 'the old process leaves as a full quit does');

    // The installer starts the new version by itself, with the same
    // environment: its page answers on the same debugging port.
    await waitFor(async () => (await fetch(`http://127.0.0.1:${app.debugPort}/json/version`)).ok,
      { timeoutMs: 120000, intervalMs: 250, what: 'the new version to start' });
    const next = { debugPort: app.debugPort };
    await connectPage(next);
    newBrowser = next.browser;
    newPage = next.page;
    assert.equal(await newPage.evaluate(() => globalThis.quorvaneShell.app.getVersion()), NEW);
    const [pid] = processesRunning(paths.bin);
    assert.equal(processesRunning(paths.bin).length, 1, 'one copy runs: the new one');
    assert.equal(fs.readlinkSync(`/proc/${pid}/cwd`), fs.realpathSync(home), 'it runs in the home folder, not the installer\'s');
    assert.equal(await newPage.evaluate(() => globalThis.quorvaneShell.updater.check()), null, 'nothing newer to offer now');
    assert.deepEqual(leftDownloads(), [], 'the installer removed the download');
    assert.equal(JSON.parse(fs.readFileSync(paths.registration, 'utf8')).UninstallString,
      `"${path.join(path.dirname(paths.bin), 'uninstall.exe')}" /S`, 'the registration names the same uninstaller');
  });

  test('the verified uninstall of the installed copy passes its checks and removes it', async () => {
    assert.ok(newPage, 'the updated copy is running');
    const pids = processesRunning(paths.bin);
    assert.equal(pids.length, 1);
    const answer = await invokeFromPage(newPage, 'uninstall_zevovevor', {})
      .catch(() => ({ ok: true, disconnected: true }));
    assert.equal(answer.ok, true, answer.error);
    await waitFor(() => processesRunning(paths.bin).length === 0 && !fs.existsSync(paths.installDir),
      { timeoutMs: 30000, what: 'the program to end and its folder to go' });
    for (const file of [paths.launcher, paths.desktopEntry, paths.icon, paths.registration]) {
      assert.equal(fs.existsSync(file) || fs.lstatSync(file, { throwIfNoEntry: false }) !== undefined, false, file);
    }
  });
});
