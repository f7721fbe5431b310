// A sandbox holding a set-up, linked install of one Anniversary account: the
// config, a stored token and the account's file, so the host boots hidden to
// its dashboard and the simulated daemon (configured by `simKnobs`) reports
// it healthy.
import fs from 'node:fs';
import path from 'node:path';

import { makeSandbox, writeDataFile } from './host-app.js';

export function linkedSandbox(prefix, simKnobs = {}) {
  const sandbox = makeSandbox(prefix);
  const wowRoot = path.join(sandbox.appdata, 'wow');
  const svPath = path.join(wowRoot, '_anniversary_', 'WTF', 'Account', 'MAINACCOUNT', 'SavedVariables', 'Quorvane.lua');
  fs.mkdirSync(path.dirname(svPath), { recursive: true });
  fs.writeFileSync(svPath, 'QuorvaneDB = {}\n');
  const tokens = path.join(sandbox.appdata, 'QuorvaneSim', 'tokens');
  fs.mkdirSync(tokens, { recursive: true });
  fs.writeFileSync(path.join(tokens, 'anniversary.token'), 'sim-token-anniversary\n');
  writeDataFile(sandbox, 'config.json', `${JSON.stringify({ paired: true, savedVariablesPath: svPath }, null, 2)}\n`);
  writeDataFile(sandbox, 'sim.json', JSON.stringify({ wowRoot, ...simKnobs }));
  return sandbox;
}
