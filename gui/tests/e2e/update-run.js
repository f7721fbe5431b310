// Updates of an installed release in the real host: the shared release pair
// served from the local HTTPS server, the older release installed into a
// sandbox home over a linked, healthy install (an Anniversary and a Classic
// Era account), and what the update tests watch: the host's windows on the
// display, the tray item of whichever process runs now, the page of the
// process the installer started. Shared by the end-to-end test and the
// Updates view screenshot script.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

import { connectPage, waitFor } from './support/host-app.js';
import { httpsServerUnavailable, startHttpsServer } from './support/https-server.js';
import { releaseToolsMissing, runInstaller } from './support/release.js';
import { NEW, OLD, releasePair } from './support/release-pair.js';
import { trayItem } from './support/sni-watcher.js';
import { prepareInstall } from './repair-run.js';

export { NEW, OLD };
export const PENDING_UPDATE_KEY = 'quorvane:pending-update-version:v1';

/** Why updates cannot run end to end here, or null. */
export const updateRunUnavailable = () => httpsServerUnavailable() || releaseToolsMissing();

/**
 * The release pair and the server for it. `serve(version)` offers that
 * release (its installer and manifest); `serveManifest(manifest)` serves
 * that manifest as it is. Downloads are slowed to `limitRate` (256 KiB/s by
 * default), so an installer of about half a megabyte arrives in a couple of
 * seconds of progress events. `proxied` as startHttpsServer takes it.
 */
export async function startUpdateServer({ limitRate = '256k', proxied = {} } = {}) {
  const pair = await releasePair();
  const www = fs.mkdtempSync(path.join(fs.realpathSync('/tmp'), 'qz-e2e-www-'));
  fs.mkdirSync(path.join(www, 'update'));
  const server = await startHttpsServer({ port: pair.port, root: www, limitRate, proxied });
  const serveManifest = (manifest) => fs.writeFileSync(path.join(www, 'update', 'latest.json'), JSON.stringify(manifest));
  return {
    pair,
    server,
    serve(version) {
      const release = pair.releases[version];
      fs.copyFileSync(release.installer, path.join(www, 'update', path.basename(release.installer)));
      serveManifest(release.manifest);
    },
    serveManifest,
    /** Stops the server, runs `during` (with the port free) and starts the server again. */
    async whileServerDown(during) {
      await this.server.stop();
      try {
        await during();
      } finally {
        this.server = await startHttpsServer({ port: pair.port, root: www, limitRate, proxied });
      }
    },
    async stop() {
      await this.server.stop();
      fs.rmSync(www, { recursive: true, force: true });
    },
  };
}

/**
 * A linked, healthy install with the older release installed for a member
 * whose home is in the sandbox. Answers the install (prepareInstall's) with
 * `home`, `launcher` and `env` (for startApp: the home, its temp folder,
 * the recording xdg-open, and `env` given here).
 */
export function installOlder(pair, { env = {} } = {}) {
  const run = prepareInstall({ era: ['ERAACCOUNT'], eraConfigured: true, eraPaired: true });
  const home = path.join(run.sandbox.root, 'home');
  const tmp = path.join(run.sandbox.root, 'tmp');
  fs.mkdirSync(tmp);
  runInstaller(pair.releases[OLD].installer,
    { ...process.env, HOME: home, XDG_DATA_HOME: run.sandbox.data, TMPDIR: tmp }, ['--no-start']);
  return {
    ...run,
    home,
    launcher: path.join(home, '.local', 'bin', 'quorvane-zevovevor'),
    env: { ...run.env, HOME: home, TMPDIR: tmp, ...env },
  };
}

/** Waits until the server has seen a manifest request and then none for 3 s. */
export async function serverSettled(server) {
  await waitFor(() => server.requests().includes('/update/latest.json'),
    { timeoutMs: 60000, what: "the page's update checks at boot" });
  for (let seen = -1; seen !== server.requests().length;) {
    seen = server.requests().length;
    await new Promise((r) => setTimeout(r, 3000));
  }
}

/**
 * Every top-level window the window manager takes on while this runs (the
 * host's window only appears there once shown). `stop()` answers the lines
 * of `wmctrl -l` ever seen.
 */
export function watchWindows() {
  const run = promisify(execFile);
  const seen = new Set();
  let running = true;
  const loop = (async () => {
    while (running) {
      const { stdout } = await run('wmctrl', ['-l']).catch(() => ({ stdout: '' }));
      for (const line of stdout.split('\n')) if (line.trim()) seen.add(line.trim());
      // Never what keeps the test process alive.
      await new Promise((r) => { setTimeout(r, 150).unref(); });
    }
  })();
  return {
    async stop() {
      running = false;
      await loop;
      return [...seen];
    },
  };
}

/** The tray item registered `index`-th on the app's bus (0 is the first process's). */
export async function trayItemNumber(app, index) {
  const service = await waitFor(() => app.tray.watcher.items[index],
    { timeoutMs: 120000, what: `tray item ${index + 1} to register` });
  return trayItem(app.client, service);
}

/**
 * The page of the process the installer started: it inherits the old
 * process's environment, so it answers on the same debugging port.
 * Answers { browser, page }.
 */
export async function pageOfNextProcess(debugPort) {
  await waitFor(async () => (await fetch(`http://127.0.0.1:${debugPort}/json/version`)).ok,
    { timeoutMs: 120000, intervalMs: 250, what: 'the new version to start' });
  const next = { debugPort };
  await connectPage(next);
  return next;
}

export const pendingRecord = (page) => page.evaluate((key) => localStorage.getItem(key), PENDING_UPDATE_KEY);

/**
 * How the app's first process ended, or "still running" after `ms`. A
 * process killed by a signal has its own output printed to the test log,
 * the only trace of why it died.
 */
export async function exitOf(app, ms = 120000) {
  let timer;
  const ended = await Promise.race([
    app.host.exited,
    new Promise((resolve) => { timer = setTimeout(() => resolve('still running'), ms); }),
  ]);
  clearTimeout(timer);
  if (ended?.signal) console.error(`the host ended by ${ended.signal}; its output:\n${app.host.output().slice(-8000)}`);
  return ended;
}
