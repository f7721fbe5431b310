// The Linux installer's uninstaller, started by the real host's verified
// uninstall, leaves nothing of the program behind: the web engine's profile
// (whose local storage holds the pending-update record) and cache, and the
// folders the installer made, once they are empty. What the member keeps
// in those places stays, and a reinstall starts without the old record. It
// ends with a desktop notification that says it is done.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { hostBinary, invokeFromPage, makeSandbox, startApp, waitFor, writeDataFile } from './support/host-app.js';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const PENDING_UPDATE_KEY = 'quorvane:pending-update-version:v1';
const PRODUCT = 'Quorvane Zevovevor';

/**
 * The installer's payload as the release packaging lays it out, from the
 * development bundle: app/ (the program, its launcher, the daemon, the
 * uninstaller), the install script, the desktop entry and the icons.
 */
function stagePayload(dir) {
  const bundle = path.dirname(hostBinary);
  const app = path.join(dir, 'app');
  fs.mkdirSync(path.join(dir, 'icons'), { recursive: true });
  fs.mkdirSync(app);
  for (const f of ['quorvane-zevovevor-bin', 'quorvane-zevovevor']) fs.copyFileSync(path.join(bundle, f), path.join(app, f));
  fs.cpSync(path.join(bundle, 'daemon'), path.join(app, 'daemon'), { recursive: true });
  const installer = path.join(repoRoot, 'gui', 'host', 'installer', 'linux');
  fs.copyFileSync(path.join(installer, 'uninstall.sh'), path.join(app, 'uninstall.exe'));
  fs.copyFileSync(path.join(installer, 'install.sh'), path.join(dir, 'install.sh'));
  fs.copyFileSync(path.join(installer, 'com.quorvane.desktop'), path.join(dir, 'com.quorvane.desktop'));
  fs.copyFileSync(path.join(repoRoot, 'gui', 'host', 'icons', 'icon-32.png'), path.join(dir, 'icons', '32x32.png'));
  fs.copyFileSync(path.join(repoRoot, 'gui', 'host', 'icons', 'icon.svg'), path.join(dir, 'icons', 'scalable.svg'));
  for (const f of ['quorvane-zevovevor-bin', 'quorvane-zevovevor', 'uninstall.exe']) fs.chmodSync(path.join(app, f), 0o755);
  return dir;
}

/** Whether any file under `folder` holds `text`. */
function someFileHolds(folder, text) {
  if (!fs.existsSync(folder)) return false;
  for (const entry of fs.readdirSync(folder, { recursive: true })) {
    const file = path.join(folder, entry);
    if (fs.statSync(file).isFile() && fs.readFileSync(file).includes(text)) return true;
  }
  return false;
}

const exists = (p) => fs.lstatSync(p, { throwIfNoEntry: false }) !== undefined;

describe('the verified uninstall of an installed copy', () => {
  let sandbox;
  let home;
  let payload;
  let env;
  let app;
  let places;
  before(() => {
    sandbox = makeSandbox('qz-e2e-uninstall-');
    home = path.join(sandbox.root, 'home');
    fs.mkdirSync(home);
    payload = stagePayload(path.join(sandbox.root, 'payload'));
    env = { HOME: home };
    places = {
      launcher: path.join(home, '.local', 'bin', 'quorvane-zevovevor'),
      engineData: path.join(sandbox.data, PRODUCT),
      engineCache: path.join(sandbox.cache, PRODUCT),
      // The member's: an icon of another program in a size folder the
      // installer also uses, and a note in the program's cache folder.
      memberIcon: path.join(sandbox.data, 'icons', 'hicolor', '32x32', 'apps', 'org.member.viewer.png'),
      memberNote: path.join(sandbox.cache, PRODUCT, 'kept-by-the-member.txt'),
    };
    fs.mkdirSync(path.dirname(places.memberIcon), { recursive: true });
    fs.writeFileSync(places.memberIcon, 'not ours');
    fs.mkdirSync(path.dirname(places.memberNote), { recursive: true });
    fs.writeFileSync(places.memberNote, 'not ours either');
    writeDataFile(sandbox, 'config.json', `${JSON.stringify({ paired: true }, null, 2)}\n`);
    writeDataFile(sandbox, 'sim.json', JSON.stringify({ heartbeatSeconds: 1 }));
  });
  after(async () => {
    await app?.stop();
    if (sandbox) fs.rmSync(sandbox.root, { recursive: true, force: true });
  });

  const install = () => execFileSync('sh', ['install.sh', '--no-start'], {
    cwd: payload, env: { ...process.env, HOME: home, XDG_DATA_HOME: sandbox.data }, stdio: ['ignore', 'pipe', 'pipe'],
  });
  const start = () => startApp({ sandbox, env, binary: places.launcher, keepSandbox: true });

  test('removes the engine\'s profile and cache and the folders the installer made, and nothing of the member\'s', async () => {
    // The installer says where the program went and how to start it.
    const said = install().toString();
    const installDir = fs.realpathSync(path.join(home, '.local', 'lib', 'quorvane-zevovevor'));
    assert.equal(said, `${PRODUCT} is installed in ${installDir}.\n`
      + `Start it from your desktop's menu (${PRODUCT}), or run: ${places.launcher}\n`);
    app = await start();
    // Stopped however the test ends: the next test starts another copy,
    // and a copy left running would keep this file from ending.
    try {
      await app.page.evaluate((key) => localStorage.setItem(key, '9.9.9'), PENDING_UPDATE_KEY);
      // The record is on disk before the uninstall starts.
      await waitFor(() => someFileHolds(path.join(places.engineData, 'QtWebEngine'), PENDING_UPDATE_KEY),
        { what: 'the pending-update record in the engine profile', timeoutMs: 60000 });
      assert.ok(exists(path.join(places.engineCache, 'QtWebEngine')), 'the engine keeps a cache');

      const answer = await invokeFromPage(app.page, 'uninstall_zevovevor', {})
        .catch(() => ({ ok: true, disconnected: true }));
      assert.equal(answer.ok, true, answer.error);
      await app.host.exited;
      // The uninstaller runs on after the program has ended: wait until it has
      // removed all it should, then say what is left if it does not.
      const ours = [places.engineData, path.join(places.engineCache, 'QtWebEngine'),
        path.join(home, '.local'),
        path.join(sandbox.data, 'icons', 'hicolor', 'scalable'), path.join(sandbox.data, 'quorvane')];
      const leftovers = () => ours.filter(exists);
      await waitFor(() => leftovers().length === 0, { what: 'the uninstaller to finish', timeoutMs: 60000 }).catch(() => {});
      assert.deepEqual(leftovers(), [], 'left behind');
      // The window closed when the uninstaller started: the desktop has the last word.
      const note = await app.notifications.waitForNotification(30000);
      assert.deepEqual([note.appName, note.summary, note.body],
        [PRODUCT, `${PRODUCT} removed`, 'The program, its menu entry and your capture data are gone.']);

      // The folders that held the member's files before the installer ran
      // stay, with the files.
      assert.equal(fs.readFileSync(places.memberIcon, 'utf8'), 'not ours');
      assert.equal(fs.readFileSync(places.memberNote, 'utf8'), 'not ours either');
      assert.deepEqual(fs.readdirSync(places.engineCache), ['kept-by-the-member.txt']);
    } finally {
      await app.stop();
      app = null;
    }
  });

  test('a reinstall starts without the old pending-update record', async () => {
    install();
    app = await start();
    assert.equal(await app.page.evaluate((key) => localStorage.getItem(key), PENDING_UPDATE_KEY), null);
  });
});
