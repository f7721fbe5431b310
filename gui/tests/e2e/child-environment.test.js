// The programs the real host starts get the environment the host was
// started with: the capture daemon and the file manager carry none of the
// web engine's or the toolkit's settings the host makes for itself, and keep
// what the member set. The engine still gets its switches (the hidden
// page's timers stay on time) and the view is still drawn as chosen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  invokeFromPage, lockPid, painted, startApp, waitFor, windowVisible,
} from './support/host-app.js';
import { prepareSettledInstall } from './settled-install.js';

const ENGINE_SWITCHES = ['--disable-background-timer-throttling', 'IntensiveWakeUpThrottling'];

/** A process's environment as a Map, from /proc. */
function environOf(pid) {
  const entries = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean);
  return new Map(entries.map((e) => [e.slice(0, e.indexOf('=')), e.slice(e.indexOf('=') + 1)]));
}

// The engine's processes rewrite their title, so their arguments may read
// as one text with blanks rather than NUL-separated.
const cmdlineOf = (pid) => fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ');

const parentOf = (pid) => Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);

/** The command line of one of the engine's page processes under the host `hostPid`. */
function rendererCmdline(hostPid) {
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmdline = cmdlineOf(entry);
      if (!cmdline.includes(' --type=renderer')) continue;
      // Started by one of the engine's zygotes, which the host started.
      for (let pid = parentOf(entry), hops = 0; pid > 1 && hops < 3; pid = parentOf(pid), hops += 1) {
        if (pid === hostPid) return cmdline;
      }
    } catch {
      // gone, or not ours to read
    }
  }
  throw new Error(`no page process under the host (${hostPid})`);
}

/** CPU time (clock ticks) the host's GL rasteriser threads (Mesa's llvmpipe) have spent. */
function rasteriserTicks(pid) {
  let ticks = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').includes('llvmpipe')) continue;
      const fields = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // ended meanwhile
    }
  }
  return ticks;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * A settled install whose capture daemon runs, an xdg-open that records the
 * environment it was started with, and the host started with `env`.
 */
async function startWith(env) {
  const prepared = prepareSettledInstall();
  const recorded = path.join(prepared.sandbox.root, 'xdg-open.environ');
  fs.writeFileSync(path.join(prepared.sandbox.root, 'bin', 'xdg-open'), `#!/bin/sh\ncat /proc/$$/environ > '${recorded}'\n`,
    { mode: 0o755 });
  const hostEnv = { ...prepared.env, ...env };
  const app = await startApp({ sandbox: prepared.sandbox, env: hostEnv, binary: prepared.binary });
  return { app, recorded, started: environOf(app.host.child.pid) };
}

/** The capture daemon's environment, once the page has started capture. */
async function daemonEnviron(app) {
  const pid = await waitFor(() => lockPid(app.sandbox), { what: 'the capture daemon', timeoutMs: 60000 });
  return environOf(pid);
}

/** The file manager's environment: the page opens the data folder. */
async function fileManagerEnviron(app, recorded) {
  const opened = await invokeFromPage(app.page, 'open_folder', { path: app.sandbox.dataFolder });
  assert.deepEqual(opened, { ok: true, value: null });
  await waitFor(() => fs.existsSync(recorded) && fs.statSync(recorded).size > 0, { what: 'xdg-open to run' });
  const entries = fs.readFileSync(recorded, 'utf8').split('\0').filter(Boolean);
  return new Map(entries.map((e) => [e.slice(0, e.indexOf('=')), e.slice(e.indexOf('=') + 1)]));
}

const sorted = (env) => [...env.entries()].sort(([a], [b]) => a.localeCompare(b));

/** The variables in which two environments differ, with both values. */
const differences = (a, b) => [...new Set([...a.keys(), ...b.keys()])].filter((k) => a.get(k) !== b.get(k))
  .map((k) => `${k}: ${a.get(k)} / ${b.get(k)}`);

// The daemon is a script whose interpreter may be started through a
// launcher that rewrites PATH and adds variables of its own (a version
// manager's shim), so its environment is checked for what the host passes
// on: every other variable the host started with, unchanged, and none of
// the toolkit's beside them. The file manager's is checked whole.
const REWRITTEN_BY_INTERPRETER_LAUNCHERS = new Set(['PATH', '_']);
function assertPassedOn(daemon, started) {
  const changed = [...started].filter(([k, v]) => !REWRITTEN_BY_INTERPRETER_LAUNCHERS.has(k) && daemon.get(k) !== v);
  assert.deepEqual(changed.map(([k]) => k), [], 'changed or missing');
  assert.deepEqual([...daemon.keys()].filter((k) => !started.has(k) && /^(QT|QSG)/.test(k)), [], 'added');
}

describe('a member who set none of the engine or toolkit variables', () => {
  let s;
  before(async () => {
    s = await startWith({ QTWEBENGINE_CHROMIUM_FLAGS: undefined, QT_QUICK_BACKEND: undefined, QSG_RHI_BACKEND: undefined });
  });
  after(async () => { await s?.app.stop(); });

  test('the capture daemon and the file manager get exactly the environment the host was started with', async () => {
    const daemon = await daemonEnviron(s.app);
    assert.equal(daemon.has('QTWEBENGINE_CHROMIUM_FLAGS'), false);
    assert.equal(daemon.has('QT_QUICK_BACKEND'), false);
    assertPassedOn(daemon, s.started);
    const fileManager = await fileManagerEnviron(s.app, s.recorded);
    assert.deepEqual(differences(fileManager, s.started), []);
  });

  test('the engine still runs the page with the switches that keep a hidden page on time', () => {
    const cmdline = rendererCmdline(s.app.host.child.pid);
    for (const name of ENGINE_SWITCHES) assert.ok(cmdline.includes(name), `${name} in ${cmdline}`);
  });
});

describe('a member who set none of the engine or toolkit variables, the window on screen', () => {
  let s;
  before(async () => {
    s = await startWith({ QTWEBENGINE_CHROMIUM_FLAGS: undefined, QT_QUICK_BACKEND: undefined, QSG_RHI_BACKEND: undefined });
  });
  after(async () => { await s?.app.stop(); });

  // The virtual display's only OpenGL is Mesa's software rasteriser, so the
  // host draws its view with Qt Quick's software renderer: the healthy
  // dot's pulse on screen keeps the rasteriser's threads busy (hundreds of
  // ticks in a few seconds) only when the choice is lost.
  test('it is drawn without the software GL rasteriser', async () => {
    assert.deepEqual(await invokeFromPage(s.app.page, 'show_window', {}), { ok: true, value: null });
    await waitFor(() => windowVisible(s.app.page), { what: 'the window' });
    // The pulse runs once the dot is healthy; the ticks are counted over 4 s of it.
    await waitFor(() => s.app.page.evaluate(() => document.querySelector('.rail-dot')?.classList.contains('tone-ok')),
      { what: 'a healthy dot', timeoutMs: 60000 });
    await painted(s.app.page);
    const before = rasteriserTicks(s.app.host.child.pid);
    await sleep(4000);
    const spent = rasteriserTicks(s.app.host.child.pid) - before;
    assert.ok(spent <= 5, `the GL rasteriser's threads spent ${spent} ticks in 4 s`);
  });
});

describe('a member who set the engine flags himself', () => {
  const MEMBER_FLAGS = '--force-color-profile=srgb';
  let s;
  before(async () => {
    s = await startWith({ QTWEBENGINE_CHROMIUM_FLAGS: MEMBER_FLAGS, QT_QUICK_BACKEND: undefined, QSG_RHI_BACKEND: undefined });
  });
  after(async () => { await s?.app.stop(); });

  test('the programs the host starts keep his value, and only his', async () => {
    const daemon = await daemonEnviron(s.app);
    assert.equal(daemon.get('QTWEBENGINE_CHROMIUM_FLAGS'), MEMBER_FLAGS);
    assertPassedOn(daemon, s.started);
    const fileManager = await fileManagerEnviron(s.app, s.recorded);
    assert.deepEqual(differences(fileManager, s.started), []);
  });

  test('the engine still gets the host\'s switches', () => {
    const cmdline = rendererCmdline(s.app.host.child.pid);
    for (const name of ENGINE_SWITCHES) assert.ok(cmdline.includes(name), `${name} in ${cmdline}`);
  });
});
