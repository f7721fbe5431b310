// Where a cold start's time goes: for each of a few starts of the host and
// the baseline on a healthy install, the moments after launch at which the
// tray registered, the page's navigation began, its document arrived, its
// scripts had run (DOMContentLoaded) and its load ended. (The page's own
// scheme gives no resource timings, so the scripts show only as the gap
// between the document and DOMContentLoaded.) The two programs start in
// turn, one of each per round, so a machine busy with other work weighs on
// both alike; the medians' ratios are the steadier figure. After the starts,
// each program's page is loaded once more with the debugger watching its
// requests, which counts what one load asks of the page's scheme (document,
// scripts, style sheets). `--modules-binary` adds a third program to each
// round, a host built with -DQZ_PAGE_BUNDLE=OFF (its page as separate
// modules), to compare the two pages in one run; `--compare NAME=PATH` adds
// any other host build the same way (e.g. the build before a change). The
// load is watched without attaching a debugger to the page while it loads
// (page-load-watch.js). Run under a virtual display
// (and through the end-to-end lock, as it runs the simulated daemon):
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/host/start-phases.js \
//     [--program host|baseline|both] [--runs 5] [--modules-binary PATH] [--compare NAME=PATH]
//     [--watch bare|debugger|both]
import { hostBinary } from '../../gui/tests/e2e/support/host-app.js';
import { baselineBinary, startProgram } from './bench-launch.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const chosen = option('--program', 'both');
const runs = Number(option('--runs', 5));
const modulesBinary = option('--modules-binary', null);
const BINARIES = { host: hostBinary, baseline: baselineBinary, 'host-modules': modulesBinary };
const programs = chosen === 'both' ? ['host', 'baseline'] : [chosen];
if (!programs.every((p) => p in BINARIES)) throw new Error(`--program: host, baseline or both, not ${chosen}`);
if (modulesBinary) programs.splice(1, 0, 'host-modules');
const compared = option('--compare', null);
if (compared) {
  const [name, file] = [compared.slice(0, compared.indexOf('=')), compared.slice(compared.indexOf('=') + 1)];
  if (!name || !file || name in BINARIES) throw new Error(`--compare: NAME=PATH with a new name, not ${compared}`);
  BINARIES[name] = file;
  programs.splice(1, 0, name);
}

// `--watch debugger` awaits each load with the full debugger attached while
// the page loads, as the benchmark once did; `--watch both` runs each
// program both ways in every round, to show what that attachment costs.
const watchChoice = option('--watch', 'bare');
if (!['bare', 'debugger', 'both'].includes(watchChoice)) throw new Error(`--watch: bare, debugger or both, not ${watchChoice}`);
const watches = watchChoice === 'both' ? ['bare', 'debugger'] : [watchChoice];
const ATTACHED = ' (debugger attached)';
const labelled = watches.flatMap((w) => programs.map((p) => ({
  label: w === 'debugger' && watchChoice === 'both' ? `${p}${ATTACHED}` : p, program: p, watch: w,
})));

async function oneStart(binary, watch) {
  const run = await startProgram(binary, { debug: true, watch });
  try {
    const timing = await run.page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return {
        origin: performance.timeOrigin,
        responseEnd: nav?.responseEnd ?? 0,
        domContentLoaded: nav?.domContentLoadedEventEnd ?? 0,
        interactive: nav?.domInteractive ?? 0,
        contentLoadedStart: nav?.domContentLoadedEventStart ?? 0,
        loadEnd: nav?.loadEventEnd ?? 0,
      };
    });
    const at = (ms) => Math.round(timing.origin - run.launchedAt + ms);
    // `scripts`: from the document to DOMContentLoaded, the page's scripts
    // fetched and run; the least disturbed by how long the engine took to
    // come up on a busy machine.
    return {
      tray: run.trayAt, navigation: at(0), document: at(timing.responseEnd),
      domContentLoaded: at(timing.domContentLoaded), load: at(timing.loadEnd),
      scripts: at(timing.domContentLoaded) - at(timing.responseEnd),
      ready: Math.round(run.ready),
      // `deferred`: from the document parsed to DOMContentLoaded's start,
      // the page's module script run (and its compile, when the script
      // arrived after the document); all in the renderer's own clock, so
      // the renderer's start-up lag before it reads the document is not in it.
      deferred: Math.round(timing.contentLoadedStart - timing.interactive),
    };
  } finally {
    await run.stop();
  }
}

// One more load of a started program's page, its requests counted by scheme
// (the debugger connects only after the first load has ended).
async function requestsOfOneLoad(binary) {
  const run = await startProgram(binary, { debug: true });
  try {
    const cdp = await run.page.context().newCDPSession(run.page);
    const byScheme = {};
    cdp.on('Network.requestWillBeSent', ({ request }) => {
      const scheme = request.url.split(':')[0];
      byScheme[scheme] = (byScheme[scheme] ?? 0) + 1;
    });
    await cdp.send('Network.enable');
    await run.page.reload({ waitUntil: 'load' });
    return byScheme;
  } finally {
    await run.stop();
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : Math.round((sorted[mid - 1] + sorted[mid]) / 2);
}

const rows = Object.fromEntries(labelled.map(({ label }) => [label, []]));
for (let i = 0; i < runs; i += 1) {
  for (const { label, program, watch } of labelled) rows[label].push(await oneStart(BINARIES[program], watch));
}
const medians = {};
for (const p of Object.keys(rows)) {
  console.log(`${p}: ms after launch (${runs} starts)`);
  console.table(rows[p]);
  medians[p] = Object.fromEntries(Object.keys(rows[p][0]).map((k) => [k, median(rows[p].map((r) => r[k]))]));
  console.log(`${p}: medians ${Object.entries(medians[p]).map(([k, v]) => `${k} ${v}`).join(', ')}`);
}
for (const { label, program } of labelled.filter((l) => l.program !== 'baseline')) {
  const base = medians[label.endsWith(ATTACHED) ? `baseline${ATTACHED}` : 'baseline'];
  if (!base) continue;
  const ratios = Object.keys(medians[label]).filter((k) => base[k] > 0)
    .map((k) => `${k} ${(medians[label][k] / base[k]).toFixed(2)}`);
  console.log(`${label} / ${program === label ? 'baseline' : `baseline${ATTACHED}`}, medians: ${ratios.join(', ')}`);
}
for (const p of programs) {
  console.log(`${p}: requests of one page load, by scheme: ${JSON.stringify(await requestsOfOneLoad(BINARIES[p]))}`);
}
