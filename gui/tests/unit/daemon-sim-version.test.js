// Which version the simulated daemon reports: its own default, the version a
// build placed beside it (the program's), then sim.json, then the variable.
// A development run must not show a daemon version the program never had.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SIM_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../tools/daemon-sim');

/** The simulated daemon copied into `dir/daemon` as a bundle lays it out. */
function bundledDaemon(dir, buildDefaults) {
  const daemon = path.join(dir, 'daemon');
  fs.mkdirSync(path.join(daemon, 'qzsim'), { recursive: true });
  fs.copyFileSync(path.join(SIM_DIR, 'quorvane-daemon.py'), path.join(daemon, 'quorvane-daemon.exe'));
  for (const f of fs.readdirSync(path.join(SIM_DIR, 'qzsim')).filter((name) => name.endsWith('.py'))) {
    fs.copyFileSync(path.join(SIM_DIR, 'qzsim', f), path.join(daemon, 'qzsim', f));
  }
  if (buildDefaults !== undefined) fs.writeFileSync(path.join(daemon, 'build-defaults.json'), buildDefaults);
  return path.join(daemon, 'quorvane-daemon.exe');
}

const CASES = [
  { name: 'no build file: the simulator\'s own default', expected: '1.4.2' },
  { name: 'the build\'s version', buildDefaults: '{"daemonVersion": "0.2.69"}', expected: '0.2.69' },
  { name: 'sim.json over the build', buildDefaults: '{"daemonVersion": "0.2.69"}', sim: { daemonVersion: '2.0.0' }, expected: '2.0.0' },
  { name: 'the variable over both', buildDefaults: '{"daemonVersion": "0.2.69"}', sim: { daemonVersion: '2.0.0' }, env: '3.1.0', expected: '3.1.0' },
  { name: 'an unreadable build file is ignored', buildDefaults: '{"daemonVersion": ', expected: '1.4.2' },
];

test('the version in the simulated daemon\'s status', async (t) => {
  for (const c of CASES) {
    await t.test(c.name, () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-sim-version-'));
      try {
        const program = bundledDaemon(dir, c.buildDefaults);
        const appdata = path.join(dir, 'appdata');
        fs.mkdirSync(path.join(appdata, 'Quorvane'), { recursive: true });
        if (c.sim) fs.writeFileSync(path.join(appdata, 'Quorvane', 'sim.json'), JSON.stringify(c.sim));
        const env = { ...process.env, APPDATA: appdata };
        delete env.QZ_SIM_DAEMON_VERSION;
        if (c.env) env.QZ_SIM_DAEMON_VERSION = c.env;
        const out = execFileSync('python3', [program, 'status'], { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
        assert.equal(JSON.parse(out).daemonVersion, c.expected);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  }
});
