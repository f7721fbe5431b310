// The shared table of setup-evidence cases (fixtures/setup-evidence-cases.json),
// which the host's C++ tests run against its boot-hide rule: the page's proof
// of a finished setup must decide each case as the `page` column says, and
// every case where the two rules part must say why.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { hasSetupProof } from '../../src/lib/boot/setup-state.js';
import { parseDataFile } from '../../src/lib/host/config-merge.js';

const { cases } = JSON.parse(readFileSync(new URL('../fixtures/setup-evidence-cases.json', import.meta.url), 'utf8'));

// A file reaches the setup rules through the page's reader (null: missing).
function asRead(text) {
  return text === null ? null : parseDataFile(text);
}

test('the page decides every shared case as the table says', () => {
  const wrong = cases
    .filter((c) => hasSetupProof(asRead(c.status), asRead(c.config)) !== c.page)
    .map((c) => c.name);
  assert.deepEqual(wrong, []);
});

test('where the host and the page part, the table says why', () => {
  const unexplained = cases.filter((c) => c.host !== c.page && !(typeof c.why === 'string' && c.why.length > 0));
  assert.deepEqual(unexplained.map((c) => c.name), []);
});
