// Set-up installs for the re-pair, repair and Status view runs of the real
// host with the simulated daemon: a WoW tree, a linked Anniversary account,
// optionally a Classic Era profile, scenario knobs, and an xdg-open that
// records what it opens. Shared by the end-to-end tests and the gallery.
import fs from 'node:fs';
import path from 'node:path';

import { makeSandbox, startApp, waitFor, windowVisible, writeDataFile } from './support/host-app.js';

const sv = (root, flavour, account, file) => path.join(root, flavour, 'WTF', 'Account', account, 'SavedVariables', file);

/**
 * Options: `anniversary` (the account folders under `_anniversary_`, the
 * first linked and configured), `era` (accounts under `_classic_era_`;
 * `eraConfigured` puts them in config.json, `eraPaired` links them),
 * `knobs` (more scenario knobs).
 */
export function prepareInstall({
  anniversary = ['MAINACCOUNT'],
  configured = anniversary.slice(0, 1),
  era = [],
  eraConfigured = false,
  eraPaired = false,
  knobs = {},
} = {}) {
  const sandbox = makeSandbox('qz-repair-');
  const wowRoot = path.join(sandbox.root, 'Games', 'World of Warcraft');
  fs.mkdirSync(wowRoot, { recursive: true });
  const paths = { wowRoot, opened: path.join(sandbox.root, 'opened-urls.txt'), anniversary: [], era: [] };
  for (const account of anniversary) {
    const file = sv(wowRoot, '_anniversary_', account, 'Quorvane.lua');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, 'QuorvaneDB = {}\n');
    paths.anniversary.push(file);
  }
  for (const account of era) {
    const file = sv(wowRoot, '_classic_era_', account, 'QuorvaneEra.lua');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, 'QuorvaneEraDB = {}\n');
    paths.era.push(file);
  }
  const tokens = path.join(sandbox.appdata, 'QuorvaneSim', 'tokens');
  fs.mkdirSync(tokens, { recursive: true });
  fs.writeFileSync(path.join(tokens, 'anniversary.token'), 'sim-token-anniversary\n');
  if (eraPaired) fs.writeFileSync(path.join(tokens, 'classic_era.token'), 'sim-token-classic_era\n');

  const watched = paths.anniversary.filter((_, i) => i < configured.length);
  const config = {
    paired: true,
    savedVariablesPath: watched[0],
    endpoint: 'https://raid.quorvane.example',
    profiles: {
      anniversary: { savedVariablesPath: watched[0], accounts: watched.map((p) => ({ savedVariablesPath: p })),
        manageAddons: true, modules: {}, paired: true },
    },
  };
  if (eraConfigured) {
    config.profiles.classic_era = { savedVariablesPath: paths.era[0], accounts: paths.era.map((p) => ({ savedVariablesPath: p })),
      manageAddons: true, modules: {}, paired: eraPaired };
  }
  writeDataFile(sandbox, 'config.json', `${JSON.stringify(config, null, 2)}\n`);
  writeDataFile(sandbox, 'sim.json', JSON.stringify({ wowRoot, seedWow: false, heartbeatSeconds: 1, pairDelaySeconds: 2, ...knobs }));

  const bin = path.join(sandbox.root, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${paths.opened}'\n`, { mode: 0o755 });
  return { sandbox, paths, env: { PATH: `${bin}:${process.env.PATH}` } };
}

/**
 * Starts the host on a prepared install and opens its window from the tray,
 * as a member does before working in it (the Status view draws the poll's
 * reads only while the window is on screen).
 */
export async function startInstall(options) {
  const run = prepareInstall(options);
  const app = await startApp({ sandbox: run.sandbox, env: run.env });
  try {
    await waitFor(() => app.page.evaluate(() => document.querySelector('#dashboard .view-status') !== null),
      { what: 'the Status view' });
    await app.trayItem.activate();
    await waitFor(() => windowVisible(app.page), { what: 'the window' });
  } catch (err) {
    await app.stop();
    throw err;
  }
  return { ...run, app };
}

/** The simulated daemon's command lines so far, as lists. */
export function daemonRuns(sandbox) {
  const file = path.join(sandbox.appdata, 'QuorvaneSim', 'invocations.log');
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

export function readJson(file) {
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

export function supervisorEvents(sandbox) {
  const file = path.join(sandbox.dataFolder, 'supervise.log');
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
}

/** Waits until a page function answers true (the engine predates playwright's own waits). */
export function until(page, fn, arg, what, timeoutMs = 30000) {
  return waitFor(() => page.evaluate(fn, arg), { what, timeoutMs });
}

/** Clicks a button by its text inside a container, from inside the page, as a member's click is. */
export async function press(page, scope, label) {
  const clicked = await page.evaluate(([s, text]) => {
    const button = [...document.querySelectorAll(`${s} button`)].find((b) => b.textContent === text && !b.hidden);
    if (!button || button.disabled) return false;
    button.click();
    return true;
  }, [scope, label]);
  if (!clicked) throw new Error(`no enabled button "${label}" in ${scope}`);
}

export const headline = (page) => page.evaluate(() => document.querySelector('.view-status .lead-title')?.textContent);
export const panelHeading = (page) => page.evaluate(() => document.querySelector('#step-panel h1')?.textContent ?? null);
export const visibleScreens = (page) => page.evaluate(() => ['startup-status', 'wizard', 'dashboard', 'retirement']
  .filter((id) => !document.getElementById(id).hidden));
