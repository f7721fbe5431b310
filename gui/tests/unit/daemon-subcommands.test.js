// The page's list of daemon subcommands against the simulated daemon's, the
// stand-in every development bundle and test runs: a subcommand or option
// the page writes that the daemon does not know would fail only at run time,
// in front of a member.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { DAEMON_SUBCOMMANDS } from '../../src/lib/host/daemon-client.js';

const SIM_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../tools/daemon-sim');

// Started by the host's daemon runner, never by the page.
const HOST_ONLY = ['supervise'];

function simulatedSubcommands() {
  const script = [
    'import json, sys',
    `sys.path.insert(0, ${JSON.stringify(SIM_DIR)})`,
    'from qzsim.cli import SUBCOMMANDS',
    'print(json.dumps({name: {"required": list(spec[1]), "optional": list(spec[2])}'
      + ' for name, spec in SUBCOMMANDS.items()}))',
  ].join('\n');
  return JSON.parse(execFileSync('python3', ['-c', script], { encoding: 'utf8' }));
}

test("the page's daemon subcommands and their options are the simulated daemon's", () => {
  const simulated = simulatedSubcommands();
  for (const name of HOST_ONLY) {
    assert.ok(simulated[name], `the simulated daemon offers ${name}`);
    delete simulated[name];
  }
  const sorted = (table) => Object.fromEntries(Object.keys(table).sort().map((name) => [name, {
    required: [...table[name].required].sort(),
    optional: [...table[name].optional].sort(),
  }]));
  assert.deepEqual(sorted(DAEMON_SUBCOMMANDS), sorted(simulated));
});
