// Properties of the configuration merge (lib/config-merge) over any
// config.json and any patch: a member's fields outside the patch survive
// every write byte for byte, and a file that is not a whole JSON object (torn, damaged,
// another kind of value) is never written over.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import fc from 'fast-check';

import { UNREADABLE_CONFIG } from '../../../src/lib/host/bridge-texts.js';
import { configBaseForUpdate, mergedConfigText, parseDataFile } from '../../../src/lib/host/config-merge.js';
import { checkProperty } from './property-runs.js';

const FILE = 'config-merge';

const KEYS = ['paired', 'savedVariablesPath', 'modules', 'channel', 'endpoint', 'profiles', 'token', '__proto__', 'constructor', 'toString', ''];
const key = fc.oneof(fc.constantFrom(...KEYS), fc.string({ maxLength: 8 }));
// Objects as JSON.parse makes them (a "__proto__" key is an own field).
const configObject = fc.dictionary(key, fc.jsonValue({ maxDepth: 3 }), { maxKeys: 8 }).map((o) => JSON.parse(JSON.stringify(o)));
// config.json as the daemon or an editor may have written it.
const configText = fc
  .tuple(configObject, fc.constantFrom(undefined, 2, 4, '\t'), fc.constantFrom('', '\n', '\r\n', '  \n'))
  .map(([value, space, tail]) => ({ value, space, tail, text: JSON.stringify(value, null, space) + tail }));

// The exact text JSON.stringify gives a top-level member of a file it wrote with `space`.
function memberText(key, value, space) {
  if (space === undefined) return `${JSON.stringify(key)}:${JSON.stringify(value)}`;
  const indent = typeof space === 'number' ? ' '.repeat(space) : space;
  return `${JSON.stringify(key)}: ${JSON.stringify(value, null, space).replaceAll('\n', `\n${indent}`)}`;
}

// A text's lines without their trailing commas, sorted.
const layoutLines = (text) => text.split('\n').map((line) => line.replace(/,$/, '')).sort();

test('a write keeps every field outside the patch, byte for byte, and takes every field of the patch', () => {
  checkProperty(FILE, 'merge keeps fields', [configText, configObject], ({ value, space, tail, text }, patch) => {
    const base = configBaseForUpdate(text);
    assert.deepStrictEqual(base, value);
    const written = mergedConfigText(text, patch);
    const read = parseDataFile(written);
    assert.notEqual(read, null);
    assert.ok(written.endsWith(tail), 'what follows the object stays');
    if (space === 2 && tail === '\n') {
      // Line by line, as JSON.parse cannot keep the order of keys such as "0".
      assert.deepStrictEqual(layoutLines(written), layoutLines(`${JSON.stringify(read, null, 2)}\n`),
        'a file the page wrote stays two-space JSON with one trailing newline');
    }
    for (const k of Object.keys(value)) {
      if (Object.hasOwn(patch, k)) continue;
      assert.deepStrictEqual(read[k], value[k], `kept ${k}`);
      assert.ok(written.includes(memberText(k, value[k], space)), `kept ${k} byte for byte`);
    }
    for (const k of Object.keys(patch)) assert.deepStrictEqual(read[k], patch[k], `patched ${k}`);
    assert.deepStrictEqual(new Set(Object.keys(read)), new Set([...Object.keys(value), ...Object.keys(patch)]));
  });
});

test('a torn config.json is never a base for a write', () => {
  checkProperty(FILE, 'torn file refused', [configText, fc.nat()], ({ text }, cut) => {
    const whole = text.trimEnd();
    const torn = whole.slice(0, cut % whole.length);
    if (torn.trim() === '') {
      assert.deepStrictEqual(configBaseForUpdate(torn), {});
      return;
    }
    assert.throws(() => configBaseForUpdate(torn), (e) => e === UNREADABLE_CONFIG);
  });
});

test('a config.json holding another kind of JSON value is never a base for a write', () => {
  const other = fc.jsonValue().filter((v) => v === null || typeof v !== 'object' || Array.isArray(v));
  checkProperty(FILE, 'other value refused', [other], (value) => {
    assert.throws(() => configBaseForUpdate(JSON.stringify(value)), (e) => e === UNREADABLE_CONFIG);
  });
});
