// Where a cold start's time goes: for each of a few starts of the host (or
// the baseline) on a healthy install, the moments after launch at which the
// page's navigation began, its document arrived, its module scripts had run
// (DOMContentLoaded) and its load ended. (The page's own scheme gives no
// resource timings, so the modules show only as the gap between the
// document and DOMContentLoaded.) Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/host/start-phases.js [--program baseline] [--runs 5]
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { startPrivateBus } from '../../gui/tests/e2e/support/private-bus.js';
import { startTrayWatcher } from '../../gui/tests/e2e/support/sni-watcher.js';
import {
  buildDir, freePort, hostBinary, launchHost, stopSandboxCapture, waitFor,
} from '../../gui/tests/e2e/support/host-app.js';
import { healthyInstall } from './healthy-install.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const program = option('--program', 'host');
const runs = Number(option('--runs', 5));
const binary = program === 'baseline' ? path.join(buildDir, 'bench', 'qz-bench-baseline') : hostBinary;

async function oneStart() {
  const bus = await startPrivateBus();
  const tray = await startTrayWatcher(bus.connect());
  const sandbox = healthyInstall('qz-phases-');
  const port = await freePort();
  const launchedAt = Date.now();
  const host = launchHost(sandbox, bus.address, { debugPort: port, binary });
  const trayAt = tray.waitForItem(60000).then(() => Date.now() - launchedAt);
  let browser = null;
  try {
    await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/json/version`)).ok,
      { intervalMs: 10, timeoutMs: 60000, what: 'debugging port' });
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
    const page = await waitFor(() => browser.contexts().flatMap((c) => c.pages())
      .find((p) => !p.url().startsWith('devtools')), { what: 'a page' });
    await page.waitForFunction(() => document.readyState === 'complete', null, { polling: 10 });
    const timing = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return {
        origin: performance.timeOrigin,
        responseEnd: nav?.responseEnd ?? 0,
        domContentLoaded: nav?.domContentLoadedEventEnd ?? 0,
        loadEnd: nav?.loadEventEnd ?? 0,
      };
    });
    const at = (ms) => Math.round(timing.origin - launchedAt + ms);
    return {
      tray: await trayAt, navigation: at(0), document: at(timing.responseEnd),
      domContentLoaded: at(timing.domContentLoaded), load: at(timing.loadEnd),
    };
  } finally {
    if (browser) await browser.close().catch(() => {});
    host.child.kill('SIGKILL');
    await host.exited;
    stopSandboxCapture(sandbox);
    await bus.stop();
    fs.rmSync(sandbox.root, { recursive: true, force: true });
  }
}

const rows = [];
for (let i = 0; i < runs; i += 1) rows.push(await oneStart());
console.log(`${program}: ms after launch (${runs} starts)`);
console.table(rows);
