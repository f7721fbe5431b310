// Starts the real host binary in a sandbox (its own data folder, runtime
// folder, web profile folder and private D-Bus with a tray watcher and a
// notification server) and connects to its page through the web engine's
// remote debugging port.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { startPrivateBus } from './private-bus.js';
import { startTrayWatcher, trayItem } from './sni-watcher.js';
import { startNotificationServer } from './notification-server.js';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../..');
export const buildDir = process.env.QZ_BUILD_DIR || path.join(repoRoot, 'build');
export const hostBinary = path.join(buildDir, 'bundle', 'quorvane-zevovevor-bin');

export async function freePort() {
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

export function makeSandbox(prefix = 'qz-e2e-') {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const dirs = {
    root,
    appdata: path.join(root, 'appdata'),
    runtime: path.join(root, 'runtime'),
    data: path.join(root, 'xdg-data'),
    config: path.join(root, 'xdg-config'),
    cache: path.join(root, 'xdg-cache'),
  };
  for (const d of Object.values(dirs)) fs.mkdirSync(d, { recursive: true, mode: 0o700 });
  dirs.dataFolder = path.join(dirs.appdata, 'Quorvane');
  return dirs;
}

export function writeDataFile(sandbox, name, text) {
  fs.mkdirSync(sandbox.dataFolder, { recursive: true });
  fs.writeFileSync(path.join(sandbox.dataFolder, name), text);
}

// The environment the host runs with; `overrides` may set a key to undefined
// to remove it.
export function hostEnv(sandbox, busAddress, debugPort, overrides = {}) {
  const env = {
    ...process.env,
    APPDATA: sandbox.appdata,
    XDG_RUNTIME_DIR: sandbox.runtime,
    XDG_DATA_HOME: sandbox.data,
    XDG_CONFIG_HOME: sandbox.config,
    XDG_CACHE_HOME: sandbox.cache,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    QT_QPA_PLATFORM: 'xcb',
    ...(debugPort ? { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}` } : {}),
  };
  if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  for (const [k, v] of Object.entries(overrides)) {
    if (v === undefined) delete env[k];
    else env[k] = v;
  }
  return env;
}

async function waitFor(check, { timeoutMs = 30000, intervalMs = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await check();
      if (value) return value;
    } catch (err) {
      lastError = err;
    }
    await new Promise((r) => setTimeout(r, intervalMs));
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
}
export { waitFor };

// Launches a host process with the sandbox's environment.
export function launchHost(sandbox, busAddress, { debugPort, env = {}, binary = hostBinary } = {}) {
  const child = spawn(binary, [], {
    env: hostEnv(sandbox, busAddress, debugPort, env),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return { child, exited, output: () => output };
}

// The process id in the sandbox's capture.lock ("{pid}:{heartbeat}"), or 0
// while there is none.
export function lockPid(sandbox) {
  try {
    return Number(fs.readFileSync(path.join(sandbox.dataFolder, 'capture.lock'), 'utf8').split(':')[0]) || 0;
  } catch {
    return 0;
  }
}

export function pidAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// Ends every process still running for this sandbox (a capture supervisor,
// a pairing run that never finished): the ones whose environment carries the
// sandbox's APPDATA. So no daemon outlives its test or touches another's.
export function stopSandboxCapture(sandbox) {
  const marker = Buffer.from(`APPDATA=${sandbox.appdata}\0`);
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      if (fs.readFileSync(`/proc/${entry}/environ`).includes(marker)) process.kill(Number(entry), 'SIGKILL');
    } catch {
      // gone, or not ours to read
    }
  }
}

// A whole running app: private bus, tray watcher, notification server, the
// host, its tray item and its page. Its stop removes the sandbox unless
// `keepSandbox` (a test that starts the program again in the same one).
export async function startApp({
  sandbox = makeSandbox(), env = {}, withPage = true, binary = hostBinary, keepSandbox = false,
} = {}) {
  const bus = await startPrivateBus();
  const client = bus.connect();
  const tray = await startTrayWatcher(client);
  const notificationsBus = bus.connect();
  const notifications = await startNotificationServer(notificationsBus);
  const debugPort = withPage ? await freePort() : undefined;
  const host = launchHost(sandbox, bus.address, { debugPort, env, binary });

  const app = { sandbox, bus, client, tray, notifications, notificationsBus, host, debugPort, browser: null, page: null };
  app.stop = async () => {
    if (app.browser) await app.browser.close().catch(() => {});
    if (host.child.exitCode === null && host.child.signalCode === null) {
      host.child.kill('SIGTERM');
      const timer = setTimeout(() => host.child.kill('SIGKILL'), 5000);
      await host.exited;
      clearTimeout(timer);
    }
    stopSandboxCapture(sandbox);
    await bus.stop();
    if (!keepSandbox) fs.rmSync(sandbox.root, { recursive: true, force: true });
  };
  try {
    const service = await Promise.race([
      tray.waitForItem(),
      host.exited.then((r) => { throw new Error(`host exited (${JSON.stringify(r)}): ${host.output()}`); }),
    ]);
    app.trayItem = await trayItem(client, service);
    if (withPage) await connectPage(app);
  } catch (err) {
    await app.stop();
    throw err;
  }
  return app;
}

// Connects playwright to the host's page and waits until its API is ready.
export async function connectPage(app) {
  const url = `http://127.0.0.1:${app.debugPort}`;
  await waitFor(async () => (await fetch(`${url}/json/version`)).ok, { what: 'remote debugging port' });
  app.browser = await chromium.connectOverCDP(url, { noDefaults: true });
  const page = await waitFor(() => {
    for (const context of app.browser.contexts()) {
      for (const p of context.pages()) if (p.url().startsWith('quorvane://localhost/')) return p;
    }
    return null;
  }, { what: 'the app page' });
  await page.waitForFunction(() => globalThis.quorvaneShell !== undefined);
  app.page = page;
  app.pageConnectedAt = Date.now();
  return page;
}

// Invokes a command from the page; resolves { ok, value } or { ok: false, error }.
export function invokeFromPage(page, command, args) {
  return page.evaluate(async ([c, a]) => {
    try {
      return { ok: true, value: await globalThis.quorvaneShell.core.invoke(c, a) };
    } catch (error) {
      return { ok: false, error };
    }
  }, [command, args]);
}

// Whether the host's main window is mapped on the X display.
export async function windowVisible(page) {
  return page.evaluate(() => globalThis.quorvaneShell.window.isVisible());
}

// The host's boot-hide watcher keeps a set-up install's window hidden for 60
// ticks of 60 ms, from before the page loads. Resolves once that span is over
// counted from when the page of `app` connected (so after the watcher's
// start), with a second for ticks a loaded machine runs late.
export const BOOT_HIDE_MS = 60 * 60;
export async function pastBootHide(app) {
  const left = app.pageConnectedAt + BOOT_HIDE_MS + 1000 - Date.now();
  if (left > 0) await new Promise((r) => setTimeout(r, left));
}

// Resolves once the page has drawn two frames (a shown window is painted).
export function painted(page) {
  return page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
  }));
}

// Hides the window through the page's command and waits until the page
// reports it hidden.
export async function hideWindow(page) {
  await invokeFromPage(page, 'hide_window', {});
  await waitFor(async () => !(await windowVisible(page)), { what: 'hide_window' });
}
