// Drives a true first run of the real host with the simulated daemon over a
// sandbox WoW tree: two anniversary accounts in two installs (the second one
// fresh) and a Classic Era install. Shared by the end-to-end test and the
// screenshot script.
import fs from 'node:fs';
import path from 'node:path';

import { startApp, makeSandbox, waitFor, writeDataFile } from './support/host-app.js';

const sv = (install, flavour, account, file) => path.join(install, flavour, 'WTF', 'Account', account, 'SavedVariables', file);

/**
 * Builds the WoW tree, the sim's knobs (`knobs` adds to them) and an
 * xdg-open that records what it opens.
 */
export function prepareFirstRun({ pairing = 'approve', pairDelaySeconds = 2, knobs = {} } = {}) {
  const sandbox = makeSandbox('qz-wizard-');
  const installA = path.join(sandbox.root, 'Games', 'World of Warcraft');
  const installB = path.join(sandbox.root, 'Games2', 'World of Warcraft');
  const paths = {
    main: sv(installA, '_anniversary_', 'MAINACCOUNT', 'Quorvane.lua'),
    alt: sv(installB, '_anniversary_', 'ALTACCOUNT', 'Quorvane.lua'),
    era: sv(installA, '_classic_era_', 'ERAACCOUNT', 'QuorvaneEra.lua'),
    addonsA: path.join(installA, '_anniversary_', 'Interface', 'AddOns'),
    opened: path.join(sandbox.root, 'opened-urls.txt'),
    autostart: path.join(sandbox.root, 'autostart', 'quorvane-daemon.autostart'),
    installA,
    installB,
  };
  for (const file of [paths.main, paths.alt, paths.era]) fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(paths.main, 'QuorvaneDB = {}\n');
  fs.mkdirSync(paths.addonsA, { recursive: true });
  fs.mkdirSync(path.join(installB, '_anniversary_', 'Interface', 'AddOns'), { recursive: true });

  // The simulated daemon scans one install; a PC with two installs is told
  // to the page through a scripted detect-wow answer over the real tree.
  const detect = {
    root: installA,
    candidates: [paths.main],
    fresh: [paths.alt],
    entries: [{ path: paths.main, fresh: false }, { path: paths.alt, fresh: true }],
    era: [{ primary: paths.era, account: 'ERAACCOUNT', files: { 'QuorvaneEra.lua': false, 'Quorvane.lua': false } }],
  };
  writeDataFile(sandbox, 'sim.json', JSON.stringify({
    wowRoot: installA,
    seedWow: false,
    autostartMarker: paths.autostart,
    pairing,
    pairDelaySeconds,
    heartbeatSeconds: 1,
    scripted: {
      'detect-wow': { stdout: [`[info] scanning ${installA}\n`, `${JSON.stringify(detect, null, 2)}\n`], exitCode: 0 },
    },
    ...knobs,
  }, null, 2));

  const bin = path.join(sandbox.root, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${paths.opened}'\n`, { mode: 0o755 });
  return { sandbox, paths, env: { PATH: `${bin}:${process.env.PATH}` } };
}

export async function startFirstRun(options) {
  const run = prepareFirstRun(options);
  const app = await startApp({ sandbox: run.sandbox, env: run.env });
  return { ...run, app };
}

export async function headingIs(page, heading, timeoutMs = 30000) {
  await page.waitForFunction((h) => document.querySelector('#step-panel h1')?.textContent === h, heading, { timeout: timeoutMs });
}

// The host's web engine predates some of what playwright's own click checks
// use, so buttons are clicked from inside the page, as a member's click is.
export async function click(page, label) {
  const clicked = await page.evaluate((text) => {
    const button = [...document.querySelectorAll('#step-actions button')].find((b) => b.textContent === text);
    if (!button || button.disabled) return false;
    button.click();
    return true;
  }, label);
  if (!clicked) throw new Error(`no enabled button "${label}"`);
}

export async function present(page, selector, timeout = 30000) {
  await page.waitForFunction((s) => document.querySelector(s) !== null, selector, { timeout });
}

export function readJson(file) {
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

export function opened(paths) {
  return fs.existsSync(paths.opened) ? fs.readFileSync(paths.opened, 'utf8').split('\n').filter(Boolean) : [];
}

/** Welcome -> Find (confirm all accounts) -> the link step. */
export async function walkToLink(page, onScreen = async () => {}) {
  await headingIs(page, 'Welcome');
  await onScreen('1-welcome');
  await click(page, "Let's go");
  await headingIs(page, 'Find your WoW');
  await onScreen('2-find');
  await click(page, 'Detect WoW');
  await headingIs(page, 'Found your WoW');
  await onScreen('3-confirm');
  await click(page, "We'll watch all 2 accounts");
  await headingIs(page, 'Link Anniversary (TBC)');
  await onScreen('4-link');
}

export { waitFor };
