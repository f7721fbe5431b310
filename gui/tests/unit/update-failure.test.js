// The updater's technical texts (as the host writes them) become one member
// sentence per kind of failure, and the technical text is kept whole.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { describeUpdateFailure } from '../../src/lib/updates/update-failure.js';
import { deriveUpdateState } from '../../src/lib/updates/update-state.js';

// Texts the host's manifest fetch, download, signature check and update folder produce.
const CASES = [
  ['manifest request failed: Could not resolve host: updates.quorvane.gg', 'connection'],
  ['manifest request failed: no connection to the update server within 15 s', 'connection'],
  ['manifest read failed: Connection reset by peer', 'connection'],
  ['update download failed: no complete answer from the update server within 10 min', 'connection'],
  ['update download failed: Failed to connect to 127.0.0.1 port 9 after 0 ms: Connection refused', 'connection'],
  ['manifest request failed: not an https address: http://updates.quorvane.gg/update/latest.json', 'insecure'],
  ['manifest request failed: redirected to an address that is not https', 'insecure'],
  ['update download refused: not an https URL: http://x.example/a.run', 'insecure'],
  ['update download failed: redirected to an address that is not https', 'insecure'],
  ['manifest read failed: the manifest is larger than 1048576 bytes', 'too-large'],
  ['update download is larger than the limit of 536870912 bytes', 'too-large'],
  ['update download stalled: less than 1024 bytes a second for 30 s', 'stalled'],
  ['update download was cut short: 100 of 2000 bytes', 'stalled'],
  ['update signature does not match the downloaded file', 'signature'],
  ['update signature was made with another key (A1, expected B2)', 'signature'],
  ["update signature's trusted comment does not match its global signature", 'signature'],
  ['update signature is for version 0.2.70, not the offered 0.2.71', 'signature'],
  ['updater public key is invalid', 'signature'],
  ['update download could not be written: No space left on device (os error 28)', 'disk'],
  ['cannot make a private folder for the update: Permission denied (os error 13)', 'disk'],
  ['cannot read the downloaded update', 'disk'],
  ['manifest fetch failed (503)', 'server'],
  ['update download failed (404)', 'server'],
  ['update manifest has no entry for linux-x86_64', 'server'],
  ['manifest missing version', 'server'],
  ['failed to launch the update installer: program not found', 'other'],
  ['no update available', 'other'],
];

test('each updater text gets the sentence of its kind and keeps its own text', () => {
  for (const [text, kind] of CASES) {
    const failure = describeUpdateFailure(text);
    assert.equal(failure.kind, kind, text);
    assert.equal(failure.details, text);
  }
});

test('one sentence per kind, none of them the technical text', () => {
  const byKind = new Map();
  for (const [text] of CASES) {
    const { kind, sentence } = describeUpdateFailure(text);
    assert.ok(!sentence.includes(text) && /^[A-Z].*\.$/.test(sentence), sentence);
    if (byKind.has(kind)) assert.equal(byKind.get(kind), sentence, `one sentence for ${kind}`);
    byKind.set(kind, sentence);
  }
  assert.equal(new Set(byKind.values()).size, byKind.size, 'each kind says something different');
  assert.equal(byKind.get('connection'), 'Couldn’t reach the update server. Check your connection and try again.');
});

test('a failed check shows the sentence and keeps the technical text as details', () => {
  const state = deriveUpdateState({ installed: '0.2.69', error: ' manifest request failed: Could not resolve host: x ' });
  assert.equal(state.kind, 'error');
  assert.equal(state.subtitle, 'Couldn’t reach the update server. Check your connection and try again.');
  assert.equal(state.details, 'manifest request failed: Could not resolve host: x');
});
