// A set-up, linked install for driving the dashboard's views in the real
// host: a sandbox WoW tree with one account, config.json with a stored
// credential, a stored token for the simulated daemon, a Desktop of its own
// (through the XDG user-dirs file), an xdg-open that records what it opens,
// and, on request, an installed copy of the program with its uninstall
// registration and an uninstaller that records its arguments. Shared by the
// end-to-end test and the screenshot script.
import fs from 'node:fs';
import path from 'node:path';

import { hostBinary, makeSandbox, startApp, waitFor, writeDataFile } from './support/host-app.js';

export const SECRET = 'sim-secret-zv-0d9c8b7a';

export function prepareSettledInstall({ installed = false } = {}) {
  const sandbox = makeSandbox('qz-views-');
  const wowRoot = path.join(sandbox.root, 'Games', 'World of Warcraft');
  const paths = {
    wowRoot,
    sv: path.join(wowRoot, '_anniversary_', 'WTF', 'Account', 'MAINACCOUNT', 'SavedVariables', 'Quorvane.lua'),
    addons: path.join(wowRoot, '_anniversary_', 'Interface', 'AddOns'),
    desktop: path.join(sandbox.root, 'Desktop'),
    opened: path.join(sandbox.root, 'opened.txt'),
    autostart: path.join(sandbox.root, 'autostart', 'quorvane-daemon.autostart'),
    invocations: path.join(sandbox.appdata, 'QuorvaneSim', 'invocations.log'),
    install: path.join(sandbox.root, 'install'),
    uninstallerArgs: path.join(sandbox.root, 'uninstaller-args.txt'),
  };
  fs.mkdirSync(path.dirname(paths.sv), { recursive: true });
  fs.writeFileSync(paths.sv, 'QuorvaneDB = {}\n');
  fs.mkdirSync(paths.addons, { recursive: true });
  fs.mkdirSync(paths.desktop);
  fs.writeFileSync(path.join(sandbox.config, 'user-dirs.dirs'), `XDG_DESKTOP_DIR="${paths.desktop}"\n`);

  const tokens = path.join(sandbox.appdata, 'QuorvaneSim', 'tokens');
  fs.mkdirSync(tokens, { recursive: true });
  fs.writeFileSync(path.join(tokens, 'anniversary.token'), 'sim-token-anniversary\n');
  writeDataFile(sandbox, 'config.json', `${JSON.stringify({
    paired: true,
    savedVariablesPath: paths.sv,
    endpoint: 'https://raid.quorvane.example',
    zevovevorToken: SECRET,
    modules: { crafting: true },
  }, null, 2)}\n`);
  writeDataFile(sandbox, 'sim.json', JSON.stringify({
    wowRoot, seedWow: false, heartbeatSeconds: 1, autostartMarker: paths.autostart,
  }));

  const bin = path.join(sandbox.root, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${paths.opened}'\n`, { mode: 0o755 });

  let binary = hostBinary;
  if (installed) {
    // An installed copy: the program and its daemon in one folder, with the
    // registered uninstaller beside them.
    fs.mkdirSync(path.join(paths.install, 'daemon'), { recursive: true });
    binary = path.join(paths.install, 'quorvane-zevovevor-bin');
    fs.copyFileSync(hostBinary, binary);
    fs.chmodSync(binary, 0o755);
    fs.cpSync(path.join(path.dirname(hostBinary), 'daemon'), path.join(paths.install, 'daemon'), { recursive: true });
    const uninstaller = path.join(paths.install, 'uninstall.exe');
    fs.writeFileSync(uninstaller, `#!/bin/sh\nprintf '%s\\n' "$@" > '${paths.uninstallerArgs}.tmp'\nmv '${paths.uninstallerArgs}.tmp' '${paths.uninstallerArgs}'\n`, { mode: 0o755 });
    fs.mkdirSync(path.join(sandbox.data, 'quorvane'), { recursive: true });
    fs.writeFileSync(path.join(sandbox.data, 'quorvane', 'uninstall.json'),
      JSON.stringify({ UninstallString: `"${fs.realpathSync(uninstaller)}" /S` }));
  }
  return { sandbox, paths, binary, env: { PATH: `${bin}:${process.env.PATH}` } };
}

/** Starts the host on a settled install and waits for its dashboard. */
export async function startSettled(options = {}) {
  const prepared = prepareSettledInstall(options);
  const app = await startApp({ sandbox: prepared.sandbox, env: prepared.env, binary: prepared.binary });
  await waitFor(() => app.page.evaluate(() => document.querySelector('#dashboard .shell') !== null), { what: 'the dashboard' });
  return { app, ...prepared };
}

/** The command lines the simulated daemon has run, as lists. */
export function daemonRuns(paths) {
  if (!fs.existsSync(paths.invocations)) return [];
  return fs.readFileSync(paths.invocations, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

/** Routes the page to a view and waits for `selector` in it. */
export async function showView(page, route, selector) {
  await page.evaluate((r) => { location.hash = `#/${r}`; }, route);
  await waitFor(() => page.evaluate((s) => document.querySelector(s) !== null, selector), { what: selector });
}

/** Clicks the first button in the pane whose text is `label` (from inside the page). */
export function clickButton(page, label, scope = '.pane-body') {
  return page.evaluate(([l, s]) => {
    const found = [...document.querySelectorAll(`${s} button`)].find((b) => b.textContent === l);
    if (!found) throw new Error(`no button ${l}`);
    found.click();
  }, [label, scope]);
}

/**
 * Starts a fresh record of every toast the page shows from now on. A toast
 * shows for a few seconds; while the page is busy (a huge file read) the
 * test's own checks can be held up for longer than that, so a flow whose
 * toast matters records them before it acts.
 */
export function recordToasts(page) {
  return page.evaluate(() => {
    globalThis.__qzToastLog = [];
    if (globalThis.__qzToastObserver) return;
    globalThis.__qzToastObserver = new MutationObserver(() => {
      const toast = document.querySelector('.toast');
      const log = globalThis.__qzToastLog;
      if (toast && !toast.hidden && log.at(-1) !== toast.textContent) log.push(toast.textContent);
    });
    globalThis.__qzToastObserver.observe(document.body,
      { subtree: true, childList: true, characterData: true, attributes: true });
  });
}

/** The text of the toast once it shows `pattern` (now or, when recorded, since `recordToasts`). */
export function toastMatching(page, pattern, { timeoutMs = 30000 } = {}) {
  return waitFor(async () => {
    const texts = await page.evaluate(() => {
      const toast = document.querySelector('.toast');
      return [...(globalThis.__qzToastLog ?? []), ...(toast && !toast.hidden ? [toast.textContent] : [])];
    });
    return texts.find((text) => pattern.test(text)) ?? null;
  }, { what: `a toast matching ${pattern}`, timeoutMs });
}
