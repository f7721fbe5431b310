// Throughput of the daemon-output scanner (parseJsonObjects) against the
// baseline of JSON.parse over the same JSON values, on about 1 MB of output
// with log lines between the values. Goal: at least 0.5x the baseline.
//
//   node bench/page/parse-json-objects.bench.js

import { parseJsonObjects } from '../../gui/src/lib/host/daemon-client.js';
import { rounds } from './bench-mode.js';

const GOAL = 0.5;

function moduleEntry(i) {
  return {
    name: `module_${i}`,
    enabled: i % 3 !== 0,
    healthy: i % 7 !== 0,
    phase: 'steady',
    cursor: i * 1337,
    digest: `sha256:${'ab'.repeat(16)}`,
    lastError: i % 7 === 0 ? { code: 'E_UPLOAD', message: 'upload refused: "quota" {retry later}' } : null,
    accounts: { ACC: { healthy: true }, [`ALT${i}`]: { healthy: i % 2 === 0 } },
  };
}

function buildOutput(targetBytes) {
  const logLines = [];
  const values = [];
  let size = 0;
  for (let i = 0; size < targetBytes; i += 1) {
    const value = { event: 'status', seq: i, modules: [moduleEntry(i), moduleEntry(i + 1)], path: `C:\\WoW\\_anniversary_\\WTF\\Account\\A${i}` };
    // Alternate one-line and pretty-printed values, as the daemon does.
    const text = i % 2 === 0 ? JSON.stringify(value) : JSON.stringify(value, null, 2);
    const log = `2026-01-01T00:00:${String(i % 60).padStart(2, '0')}Z INFO supervise: tick ${i} ok\n`;
    logLines.push(log, text, '\n');
    values.push(text);
    size += log.length + text.length + 1;
  }
  return { output: logLines.join(''), values };
}

function timeBest(fn, rounds) {
  let best = Infinity;
  for (let r = 0; r < rounds; r += 1) {
    const start = process.hrtime.bigint();
    fn();
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (ms < best) best = ms;
  }
  return best;
}

const { output, values } = buildOutput(1024 * 1024);
const sameValues = `[${values.join(',')}]`;

// Both sides must read the same values, or the comparison means nothing.
const scanned = parseJsonObjects(output);
const parsed = JSON.parse(sameValues);
if (JSON.stringify(scanned) !== JSON.stringify(parsed)) throw new Error('scanner and baseline disagree');

for (let i = 0; i < rounds(5); i += 1) {
  parseJsonObjects(output);
  JSON.parse(sameValues);
}
const roundCount = rounds(30);
const baselineMs = timeBest(() => JSON.parse(sameValues), roundCount);
const scannerMs = timeBest(() => parseJsonObjects(output), roundCount);
const mb = output.length / (1024 * 1024);
const ratio = baselineMs / scannerMs;

console.log(`input: ${mb.toFixed(2)} MB of output, ${values.length} values (${(sameValues.length / 1048576).toFixed(2)} MB of JSON)`);
console.log(`baseline JSON.parse:  ${baselineMs.toFixed(2)} ms (${(mb / (baselineMs / 1000)).toFixed(0)} MB/s of output)`);
console.log(`parseJsonObjects:     ${scannerMs.toFixed(2)} ms (${(mb / (scannerMs / 1000)).toFixed(0)} MB/s)`);
console.log(`ratio (throughput vs baseline): ${ratio.toFixed(2)}x  goal >= ${GOAL}x  ${ratio >= GOAL ? 'met' : 'NOT met'}`);
