// One status poll's derivations (deriveAlertTones, profileTabs, rollupTone)
// for 3 profiles of 200 accounts each. Goal: at most 2 ms per poll. The
// baseline, measured in the same run, is JSON.parse of the same status.json
// and config.json texts, which every poll does anyway.
//
//   node bench/page/poll-derivations.bench.js

import { accountRows, deriveAlertTones } from '../../gui/src/lib/model/account-status.js';
import { profileTabs, rollupTone } from '../../gui/src/lib/model/profiles.js';
import { rounds } from './bench-mode.js';

const GOAL_MS = 2;
const PROFILES = [
  ['anniversary', '_anniversary_', 'Quorvane.lua'],
  ['classic_era', '_classic_era_', 'QuorvaneEra.lua'],
  ['season_x', '_classic_', 'QuorvaneSeason.lua'],
];
const ACCOUNTS = 200;
const nowSec = 1_800_000_000;

function accountPath(flavour, file, i) {
  // Every tenth account lives in a second install with a repeated account
  // name, so duplicate keys (fingerprinted) are part of the load.
  const install = i % 10 === 0 ? 'D:\\Games\\WoW' : 'C:\\Program Files\\World of Warcraft';
  const name = i % 10 === 0 ? `ACCOUNT${i - 1}` : `ACCOUNT${i}`;
  return `${install}\\${flavour}\\WTF\\Account\\${name}\\SavedVariables\\${file}`;
}

function accountSlice(i) {
  if (i % 50 === 7) return { connected: false, lastError: 'no_db', lastSyncAt: null, eventsSyncedTotal: 0 };
  if (i % 37 === 3) return { connected: false, lastError: 'upload refused', lastSyncAt: nowSec - 900, eventsSyncedTotal: 12 };
  return { connected: true, lastSyncAt: nowSec - (i % 300), eventsSyncedTotal: 1000 + i, watermark: i };
}

const config = { paired: true, savedVariablesPath: accountPath('_anniversary_', 'Quorvane.lua', 1), profiles: {} };
const status = { updatedAt: nowSec - 3, daemonVersion: '2.4.0', addonVersion: '1.9.1', connected: true, lastSyncAt: nowSec - 20, eventsSyncedTotal: 45678, profiles: {} };
for (const [id, flavour, file] of PROFILES) {
  const paths = Array.from({ length: ACCOUNTS }, (_, i) => accountPath(flavour, file, i + 1));
  config.profiles[id] = { paired: true, manageAddons: true, modules: { core: true }, savedVariablesPath: paths[0], accounts: paths.map((p) => ({ savedVariablesPath: p })) };
  const accounts = {};
  accountRows(config, null, id).forEach((row, i) => {
    accounts[row.statusKey] = accountSlice(i);
  });
  status.profiles[id] = { connected: true, lastSyncAt: nowSec - 20, lastError: null, eventsSyncedTotal: 999, watermark: 5, healthState: 'ok', modules: {}, accounts };
}
const manifest = PROFILES.map(([id]) => ({ id, displayName: id }));
const statusText = JSON.stringify(status, null, 2);
const configText = JSON.stringify(config, null, 2);

function perCall(fn, minMs = rounds(300, 5)) {
  for (let i = 0; i < rounds(50); i += 1) fn();
  let best = Infinity;
  for (let round = 0; round < 5; round += 1) {
    let calls = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0;
    while (elapsed < minMs / 5) {
      fn();
      calls += 1;
      elapsed = Number(process.hrtime.bigint() - start) / 1e6;
    }
    best = Math.min(best, elapsed / calls);
  }
  return best;
}

let sink;
const opts = { nowSec };
const pollMs = perCall(() => {
  sink = [deriveAlertTones(status, config, opts), profileTabs(status, config, manifest), rollupTone(status, opts)];
});
const parseMs = perCall(() => {
  sink = [JSON.parse(statusText), JSON.parse(configText)];
});
const rowsMs = perCall(() => {
  sink = accountRows(config, status, 'classic_era');
});
if (!sink) throw new Error('nothing computed');

console.log(`load: ${PROFILES.length} profiles x ${ACCOUNTS} accounts; status ${(statusText.length / 1024).toFixed(0)} KB, config ${(configText.length / 1024).toFixed(0)} KB`);
console.log(`baseline JSON.parse of both files: ${parseMs.toFixed(3)} ms`);
console.log(`poll derivations:                  ${pollMs.toFixed(3)} ms  (${(pollMs / parseMs).toFixed(2)}x the baseline)  goal <= ${GOAL_MS} ms  ${pollMs <= GOAL_MS ? 'met' : 'NOT met'}`);
console.log(`accountRows of one profile:        ${rowsMs.toFixed(3)} ms  (${(rowsMs / parseMs).toFixed(2)}x the baseline)`);
console.log(`tones: ${JSON.stringify(deriveAlertTones(status, config, opts))}`);
