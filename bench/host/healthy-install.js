// A sandbox holding a set-up, linked, healthy install: the config, a stored
// token and an account file, so the host boots hidden to its dashboard,
// starts capture and the simulated daemon keeps status.json fresh (its
// default 5 s heartbeat), as on a member's machine all day. The baseline
// program reads the same status.json and config.json.
import fs from 'node:fs';
import path from 'node:path';

import { makeSandbox, writeDataFile } from '../../gui/tests/e2e/support/host-app.js';

export function healthyInstall(prefix = 'qz-bench-') {
  const sandbox = makeSandbox(prefix);
  const wowRoot = path.join(sandbox.appdata, 'wow');
  const svPath = path.join(wowRoot, '_anniversary_', 'WTF', 'Account', 'MAINACCOUNT', 'SavedVariables', 'Quorvane.lua');
  fs.mkdirSync(path.dirname(svPath), { recursive: true });
  fs.writeFileSync(svPath, 'QuorvaneDB = {}\n');
  const tokens = path.join(sandbox.appdata, 'QuorvaneSim', 'tokens');
  fs.mkdirSync(tokens, { recursive: true });
  fs.writeFileSync(path.join(tokens, 'anniversary.token'), 'sim-token-anniversary\n');
  writeDataFile(sandbox, 'config.json', `${JSON.stringify({ paired: true, savedVariablesPath: svPath }, null, 2)}\n`);
  writeDataFile(sandbox, 'sim.json', JSON.stringify({ wowRoot }));
  return sandbox;
}
