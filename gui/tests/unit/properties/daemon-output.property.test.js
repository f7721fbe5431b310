// Properties of the daemon-output scanner (lib/daemon-client
// parseJsonObjects) over arbitrary output: it finds exactly what the plain
// character walk finds, and every value printed between log lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import fc from 'fast-check';

import { firstJsonValue, parseJsonObjects } from '../../../src/lib/host/daemon-client.js';
import { plainWalk } from '../../support/plain-walk.js';
import { checkProperty } from './property-runs.js';

const FILE = 'daemon-output';

// Characters that steer the walk: openers, closers, quotes, escapes, blanks.
const STRUCTURE = [...'{}[]"\\ \n\r\t:,-.0e1ntfa'];

const structural = fc.string({ unit: fc.constantFrom(...STRUCTURE), maxLength: 300 });

const container = fc.oneof(
  fc.dictionary(fc.string({ maxLength: 6 }), fc.jsonValue({ maxDepth: 3 }), { maxKeys: 5 }),
  fc.array(fc.jsonValue({ maxDepth: 3 }), { maxLength: 5 }),
);

// A log line with nothing in it the walk would take for JSON.
const logLine = fc.string({ maxLength: 40 }).map((s) => s.replace(/["{}[\]\\\r\n]/g, '_'));

const printed = fc.tuple(container, fc.constantFrom('', '  ', '\t', '    '), fc.constantFrom(0, 2, 4, '\t')).map(
  ([value, indent, space]) => {
    const text = space === 0 ? JSON.stringify(value) : JSON.stringify(value, null, space);
    return { value, text: indent + text.replaceAll('\n', `\n${indent}`) };
  },
);

const fragment = fc.oneof(
  printed.map((p) => p.text),
  logLine,
  fc.constantFrom('[INFO] ready', '[2]', 'said "hi', 'unmatched {', 'x }', '\\"', 'C:\\path\\', '{\n]', '[\n}', '"', '{', ']'),
  structural,
);

const output = fc
  .tuple(fc.array(fragment, { maxLength: 10 }), fc.constantFrom('\n', '\r\n', ' ', '', '\n\n'), fc.nat(), fc.boolean())
  .map(([pieces, separator, cut, truncate]) => {
    const text = pieces.join(separator);
    return truncate ? text.slice(0, cut % (text.length + 1)) : text;
  });

test('the scanner finds what the plain walk finds, on output made of printed values, log text and stray structure', () => {
  checkProperty(FILE, 'agrees with the plain walk', [output], (text) => {
    assert.deepStrictEqual(parseJsonObjects(text), plainWalk(text));
    assert.deepStrictEqual(firstJsonValue(text), plainWalk(text)[0]);
  });
});

test('the scanner finds what the plain walk finds, on any text', () => {
  checkProperty(FILE, 'agrees with the plain walk on any text', [fc.oneof(structural, fc.string({ unit: 'binary', maxLength: 200 }))], (text) => {
    assert.deepStrictEqual(parseJsonObjects(text), plainWalk(text));
  });
});

test('every object or list printed between log lines is found, in order', () => {
  const run = fc.array(fc.tuple(logLine, printed), { maxLength: 6 });
  checkProperty(FILE, 'finds every printed value', [run, fc.constantFrom('\n', '\r\n')], (entries, lineEnd) => {
    const text = entries.map(([log, p]) => `${log}${lineEnd}${p.text}`).join(lineEnd);
    const expected = entries.map(([, p]) => JSON.parse(JSON.stringify(p.value)));
    assert.deepStrictEqual(parseJsonObjects(text), expected);
  });
});
