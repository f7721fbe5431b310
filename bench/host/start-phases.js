// Where a cold start's time goes: for each of a few starts of the host (or
// the baseline) on a healthy install, the moments after launch at which the
// page's navigation began, its document arrived, its module scripts had run
// (DOMContentLoaded) and its load ended. (The page's own scheme gives no
// resource timings, so the modules show only as the gap between the
// document and DOMContentLoaded.) Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/host/start-phases.js [--program baseline] [--runs 5]
import { hostBinary } from '../../gui/tests/e2e/support/host-app.js';
import { baselineBinary, startProgram } from './bench-launch.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const program = option('--program', 'host');
const runs = Number(option('--runs', 5));
const binary = program === 'baseline' ? baselineBinary : hostBinary;

async function oneStart() {
  const run = await startProgram(binary, { debug: true });
  try {
    const timing = await run.page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return {
        origin: performance.timeOrigin,
        responseEnd: nav?.responseEnd ?? 0,
        domContentLoaded: nav?.domContentLoadedEventEnd ?? 0,
        loadEnd: nav?.loadEventEnd ?? 0,
      };
    });
    const at = (ms) => Math.round(timing.origin - run.launchedAt + ms);
    return {
      tray: run.trayAt, navigation: at(0), document: at(timing.responseEnd),
      domContentLoaded: at(timing.domContentLoaded), load: at(timing.loadEnd),
    };
  } finally {
    await run.stop();
  }
}

const rows = [];
for (let i = 0; i < runs; i += 1) rows.push(await oneStart());
console.log(`${program}: ms after launch (${runs} starts)`);
console.table(rows);
