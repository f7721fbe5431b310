// The shared table of data-file texts (fixtures/data-file-texts.json), which
// the host's C++ tests run against the boot-hide watcher's reader: the page
// reads every text as the `reads` and `setUp` columns say, so the two never
// part on whether a linked install is set up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { parseDataFile } from '../../src/lib/host/config-merge.js';
import { hasSetupProof } from '../../src/lib/boot/setup-state.js';

const { cases } = JSON.parse(readFileSync(new URL('../fixtures/data-file-texts.json', import.meta.url), 'utf8'));

// A case's text, with `<nest>` standing for a list nested `nest` deep.
function caseText({ text, nest }) {
  return nest === undefined ? text : text.replace('<nest>', '['.repeat(nest) + ']'.repeat(nest));
}

test('the page reads every shared text as the table says', () => {
  assert.ok(cases.length > 40);
  const wrong = cases.filter((c) => (parseDataFile(caseText(c)) !== null) !== c.reads).map((c) => c.name);
  assert.deepEqual(wrong, []);
});

test('the page counts a shared text as set up exactly as the table says', () => {
  const wrong = cases.filter((c) => hasSetupProof(null, parseDataFile(caseText(c))) !== c.setUp).map((c) => c.name);
  assert.deepEqual(wrong, []);
});
