// Properties of the configuration merge (lib/config-merge) over any
// config.json and any patch: a member's fields outside the patch survive
// every write, and a file that is not a whole JSON object (torn, damaged,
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
  .map(([value, space, tail]) => ({ value, text: JSON.stringify(value, null, space) + tail }));

test('a write keeps every field outside the patch and takes every field of the patch', () => {
  checkProperty(FILE, 'merge keeps fields', [configText, configObject], ({ value, text }, patch) => {
    const base = configBaseForUpdate(text);
    assert.deepStrictEqual(base, value);
    const written = mergedConfigText(base, patch);
    assert.ok(written.endsWith('}\n') && !written.endsWith('\n\n'), 'one trailing newline');
    const read = parseDataFile(written);
    assert.notEqual(read, null);
    assert.equal(written, `${JSON.stringify(read, null, 2)}\n`, 'two-space indentation');
    for (const k of Object.keys(value)) {
      if (!Object.hasOwn(patch, k)) assert.deepStrictEqual(read[k], value[k], `kept ${k}`);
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
