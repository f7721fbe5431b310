// buildDiagnosticsReport for 3 profiles of 200 accounts each (with module
// evidence and credentials in both files) and three 2 MB logs. Goal: at
// most 3x the unavoidable work, measured in the same run: serialising the
// same status and config objects with two-space indentation, and cutting and
// concatenating the same three 100-line log tails.
//
//   node bench/page/diagnostics-report.bench.js

import { buildDiagnosticsReport, tailLines } from '../../gui/src/lib/model/diagnostics.js';
import { rounds } from './bench-mode.js';

const GOAL_RATIO = 3;
const PROFILES = [
  ['anniversary', '_anniversary_', 'Quorvane.lua'],
  ['classic_era', '_classic_era_', 'QuorvaneEra.lua'],
  ['season_x', '_classic_', 'QuorvaneSeason.lua'],
];
const ACCOUNTS = 200;
const LOG_BYTES = 2 * 1024 * 1024;
const nowSec = 1_800_000_000;
const now = new Date(nowSec * 1000);

const accountPath = (flavour, file, i) =>
  `C:\\Program Files\\World of Warcraft\\${flavour}\\WTF\\Account\\ACCOUNT${i}\\SavedVariables\\${file}`;

const config = {
  paired: true,
  endpoint: 'https://raid.quorvane.example',
  zevovevorToken: 'zv_live_0123456789abcdef0123456789abcdef',
  savedVariablesPath: accountPath('_anniversary_', 'Quorvane.lua', 1),
  modules: { crafting: true, world_buffs: false },
  profiles: {},
};
const status = {
  daemonVersion: '2.4.0', addonVersion: '1.9.1', updatedAt: nowSec - 3, connected: true, lastSyncAt: nowSec - 20,
  lastError: null, eventsSyncedTotal: 45678, watermark: 991, healthState: 'ok',
  modules: { core: { enabled: true, healthy: true } }, profiles: {},
};
for (const [id, flavour, file] of PROFILES) {
  const paths = Array.from({ length: ACCOUNTS }, (_, i) => accountPath(flavour, file, i + 1));
  config.profiles[id] = {
    paired: true, manageAddons: true, modules: { crafting: true }, savedVariablesPath: paths[0],
    accounts: paths.map((p) => ({ savedVariablesPath: p })),
    authToken: `profile-token-${id}-9f8e7d6c5b4a`,
  };
  const accounts = {};
  for (let i = 0; i < ACCOUNTS; i += 1) {
    accounts[`ACCOUNT${i + 1}`] = i % 37 === 3
      ? { connected: false, lastError: 'upload refused', lastSyncAt: nowSec - 900, eventsSyncedTotal: 12 }
      : { connected: true, lastSyncAt: nowSec - (i % 300), eventsSyncedTotal: 1000 + i, watermark: i };
  }
  const moduleAccounts = Object.fromEntries(Object.keys(accounts).slice(0, 50).map((k, i) => [k, { healthy: i % 9 !== 0 }]));
  status.profiles[id] = {
    connected: true, lastSyncAt: nowSec - 20, lastError: null, eventsSyncedTotal: 999, watermark: 5, healthState: 'ok',
    modules: {
      core: { enabled: true, healthy: true, sourceRevision: 12, cursor: 'c-1', digest: 'abc123' },
      crafting: { enabled: true, healthy: false, phase: 'generated_courier', deliveryState: 'courier_written', lastError: { code: 'E1', message: 'late' }, retryDelayMs: 5000, accounts: moduleAccounts },
    },
    accounts,
  };
}

function log(name) {
  const lines = [];
  let size = 0;
  for (let i = 0; size < LOG_BYTES; i += 1) {
    const line = `2026-08-11T09:${String(i % 60).padStart(2, '0')}:00Z [info] ${name}: heartbeat ${i} sent 3 events, cursor ${i * 7}`;
    lines.push(line);
    size += line.length + 1;
  }
  return `${lines.join('\n')}\n`;
}
const logs = { superviseLog: log('supervise'), startCaptureLog: log('start_capture'), daemonLog: log('daemon') };
const meta = { appVersion: '2.4.0', os: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', now };

// Best time per call of each, measured in alternating rounds so that a
// busy machine slows both alike.
function bestPerCall(fns, roundCount = rounds(15), roundMs = rounds(40, 1)) {
  for (const fn of fns) for (let i = 0; i < rounds(20); i += 1) fn();
  const best = fns.map(() => Infinity);
  for (let round = 0; round < roundCount; round += 1) {
    fns.forEach((fn, k) => {
      let calls = 0;
      const start = process.hrtime.bigint();
      let elapsed = 0;
      while (elapsed < roundMs) {
        fn();
        calls += 1;
        elapsed = Number(process.hrtime.bigint() - start) / 1e6;
      }
      best[k] = Math.min(best[k], elapsed / calls);
    });
  }
  return best;
}

let sink;
const [reportMs, baselineMs] = bestPerCall([
  () => {
    sink = buildDiagnosticsReport({ status, config, ...logs, meta });
  },
  () => {
    sink = [
      JSON.stringify(status, null, 2),
      JSON.stringify(config, null, 2),
      tailLines(logs.superviseLog),
      tailLines(logs.startCaptureLog),
      tailLines(logs.daemonLog),
    ].join('\n\n');
  },
]);
const report = buildDiagnosticsReport({ status, config, ...logs, meta });
if (!sink || report.includes(config.zevovevorToken)) throw new Error('the report is wrong');

const ratio = reportMs / baselineMs;
console.log(`load: ${PROFILES.length} profiles x ${ACCOUNTS} accounts, three ${(LOG_BYTES / 1048576).toFixed(0)} MB logs; report ${(report.length / 1024).toFixed(0)} KB`);
console.log(`baseline (serialise both files, cut and join three tails): ${baselineMs.toFixed(3)} ms`);
console.log(`buildDiagnosticsReport:                                    ${reportMs.toFixed(3)} ms  (${ratio.toFixed(2)}x)  goal <= ${GOAL_RATIO}x  ${ratio <= GOAL_RATIO ? 'met' : 'NOT met'}`);
