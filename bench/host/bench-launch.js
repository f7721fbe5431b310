// Starts the host or the baseline program for a benchmark: a private session
// bus with a tray watcher, a healthy install's sandbox, and (with `debug`) a
// debugger connection to the page once it has loaded. `stop` ends the
// program and removes everything the start made.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { startPrivateBus } from '../../gui/tests/e2e/support/private-bus.js';
import { startTrayWatcher } from '../../gui/tests/e2e/support/sni-watcher.js';
import {
  buildDir, freePort, hostBinary, launchHost, stopSandboxCapture, waitFor,
} from '../../gui/tests/e2e/support/host-app.js';
import { healthyInstall } from './healthy-install.js';
import { pageLoadTiming } from './page-load-watch.js';

export const baselineBinary = path.join(buildDir, 'bench', 'qz-bench-baseline');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function pageOf(browser) {
  return waitFor(() => {
    for (const context of browser.contexts()) {
      for (const p of context.pages()) if (!p.url().startsWith('devtools')) return p;
    }
    return null;
  }, { what: 'a page' });
}

/**
 * Starts `binary` on a healthy install. `debug` connects to its page and
 * waits for its load; `show` puts its window on screen. Answers `launchedAt`
 * (epoch ms), `trayAt` (ms after launch), `ready` (ms after launch until both
 * the tray and, with `debug`, the page's load), the `page`, the program's
 * `pid` and `stop`. `page` names the baseline's page (QZ_BASELINE_PAGE).
 * `beforeDetach(page)`, with `debug`, runs once the page has loaded and the
 * window is shown; its answer comes back as `inspected` and the debugger is
 * then detached, so nothing is attached while the program is measured.
 * With `debug`, `ready` ends at the page's load event as its navigation
 * timing gives it. `watch` says how the load is awaited: 'bare' (the
 * default) with one bare session that weighs next to nothing on the load, the full
 * debugger connecting only afterwards; 'debugger' with the full debugger
 * attached while the page loads, as before, `ready` then ending when it saw
 * the load (only to show what that attachment costs a loading page).
 */
export async function startProgram(binary, {
  debug = false, show = false, page: pageEnv, beforeDetach, watch = 'bare',
} = {}) {
  if (!['bare', 'debugger'].includes(watch)) throw new Error(`watch: bare or debugger, not ${watch}`);
  const bus = await startPrivateBus();
  const tray = await startTrayWatcher(bus.connect());
  const sandbox = healthyInstall('qz-bench-');
  const port = debug ? await freePort() : undefined;
  const isHost = binary === hostBinary;
  const launchedAt = Date.now();
  const host = launchHost(sandbox, bus.address, {
    debugPort: port,
    binary,
    env: {
      ...(show && !isHost ? { QZ_BASELINE_SHOW: '1' } : {}),
      ...(pageEnv && !isHost ? { QZ_BASELINE_PAGE: pageEnv } : {}),
    },
  });
  let browser = null;
  const stop = async () => {
    if (browser) await browser.close().catch(() => {});
    host.child.kill('SIGKILL');
    await host.exited;
    stopSandboxCapture(sandbox);
    await bus.stop();
    fs.rmSync(sandbox.root, { recursive: true, force: true });
  };
  try {
    const trayWait = tray.waitForItem(60000).then(() => Date.now() - launchedAt);
    let page = null;
    let loadedAt = 0;
    if (debug) {
      await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/json/version`)).ok,
        { intervalMs: 10, timeoutMs: 60000, what: 'debugging port' });
      // Bare: the load is watched without weighing on it
      // (page-load-watch.js), and the full debugger connects once it is over.
      if (watch === 'bare') loadedAt = (await pageLoadTiming(port)).loadedAt;
      browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
      page = await pageOf(browser);
      if (watch === 'debugger') {
        await page.waitForFunction(() => document.readyState === 'complete', null, { polling: 10 });
        loadedAt = Date.now();
      }
    }
    const trayAt = await trayWait;
    const ready = Math.max(trayAt, debug ? loadedAt - launchedAt : 0);
    if (show && isHost) {
      // A second launch hands over to the first, which shows its window.
      await sleep(3000);
      await launchHost(sandbox, bus.address, { binary }).exited;
    }
    let inspected;
    if (beforeDetach && page) {
      inspected = await beforeDetach(page);
      await browser.close().catch(() => {});
      browser = null;
      page = null;
    }
    return { launchedAt, trayAt, ready, page, inspected, pid: host.child.pid, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
