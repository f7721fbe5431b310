// Every page benchmark, run once in its short mode, so that none can rot:
// each must finish and print its ratio against the baseline measured in the
// same run. No timing is checked (a short run's figures mean nothing), but a
// benchmark that finds a fault exits with an error and fails here: the week
// of polls does so for a leak or a mis-timed alarm. The Status render and
// week benchmarks need Chromium, which is why this file lives here.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const BENCH_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../bench/page');
const run = promisify(execFile);

const benchmarks = readdirSync(BENCH_DIR).filter((name) => name.endsWith('.bench.js')).sort();

test('the page benchmarks are found', () => assert.ok(benchmarks.length >= 4, benchmarks.join(', ')));

for (const name of benchmarks) {
  test(`${name} runs in the short mode and prints its ratio`, async () => {
    const { stdout } = await run(process.execPath, [path.join(BENCH_DIR, name)], {
      env: { ...process.env, QZ_BENCH_SHORT: '1' },
      timeout: 180000,
    });
    assert.match(stdout, /\d\.\d+x\b/, `no ratio in:\n${stdout}`);
  });
}
