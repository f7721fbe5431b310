// Compares the host's reader of data files (the boot-hide watcher's) with
// the page's (parseDataFile) on a generated corpus of config.json texts as a
// daemon, an editor or a damaged disk may leave them: odd white space,
// byte-order marks, numbers beyond a double, escapes, duplicate keys, and
// random edits that break them. Both must take every text alike: whether it
// reads as an object, and whether it proves a finished setup (config
// `paired`, or a profile entry's `paired`, exactly true).
//
// The host's reader runs as the command-line tool `data-file-check` from the
// C++ build in $QZ_BUILD_DIR (default: build/ in the repository).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';

import { parseDataFile } from '../../src/lib/host/config-merge.js';
import { isObject } from '../../src/lib/base/plain-values.js';
import { buildSkipReason, hostTestTool, runLineTool } from '../support/host-build.js';

const CHECKER = hostTestTool('data-file-check');

// The page's verdict in the checker's words.
function pageVerdict(text) {
  const config = parseDataFile(text);
  if (config === null) return 'unreadable';
  const profiles = isObject(config.profiles) ? Object.values(config.profiles) : [];
  const setUp = config.paired === true || profiles.some((entry) => isObject(entry) && entry.paired === true);
  return setUp ? 'object set-up' : 'object';
}

// A small seeded generator, so a failure names an input that reproduces.
function createRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { next, pick: (list) => list[Math.floor(next() * list.length)] };
}

const KEYS = ['"paired"', '"profiles"', '"anniversary"', '"classic_era"', '"pai\\u0072ed"', '"x"', '""', '"__proto__"', '"\\ud800"'];
const SCALARS = [
  'true', 'true', 'false', 'null', '0', '-0', '1.5', '-2e+3', '4E-2', '1e400', '-1e400', '1234567890123456789',
  '"text"', '""', '"a\\"b\\\\c"', '"\\u0000"', '"\\ud800"', '"\\udc00x"', '"\\ud83d\\ude00"', '"é😀\u2028\u007f"',
  '"\\/\\b\\f\\n\\r\\t"',
];
const BAD_SCALARS = ['tru', '01', '1.', '.5', '+1', 'NaN', '"\\x41"', '"a\tb"', '"\\u12"'];
const SPACE = ['', '', '', ' ', '\n', '\r\n', '\t', '  \n    '];
const RARE_SPACE = ['\u00a0', '\u2028', '\u0000', '\ufeff', '\u000b', '\u000c'];
const NOISE = ['{', '}', '[', ']', ',', ':', '"', '\\', '0', '1', 'e', '-', '.', 't', 'u', ' ', '\n', '\u0000', '\u00a0', '\ufeff', 'x'];

function generateText(rnd) {
  const space = () => (rnd.next() < 0.01 ? rnd.pick(RARE_SPACE) : rnd.pick(SPACE));
  const value = (depth) => {
    const roll = rnd.next();
    if (depth > 3 || roll < 0.5) return rnd.pick(rnd.next() < 0.04 ? BAD_SCALARS : SCALARS);
    const count = Math.floor(rnd.next() * 4);
    const items = [];
    if (roll < 0.8) {
      for (let i = 0; i < count; i += 1) items.push(`${space()}${rnd.pick(KEYS)}${space()}:${space()}${value(depth + 1)}${space()}`);
      return `{${items.join(',') || space()}}`;
    }
    for (let i = 0; i < count; i += 1) items.push(`${space()}${value(depth + 1)}${space()}`);
    return `[${items.join(',') || space()}]`;
  };
  // A config.json: mostly an object whose members are the setup fields.
  const members = [];
  const count = 1 + Math.floor(rnd.next() * 4);
  for (let i = 0; i < count; i += 1) {
    const key = rnd.next() < 0.6 ? rnd.pick(['"paired"', '"profiles"']) : rnd.pick(KEYS);
    const inner = key === '"profiles"' && rnd.next() < 0.7
      ? `{${space()}${rnd.pick(['"anniversary"', '"classic_era"'])}${space()}:${space()}{"paired":${space()}${rnd.pick(['true', 'false', '"true"', '1'])}${space()}}${space()}}`
      : value(1);
    members.push(`${space()}${key}${space()}:${space()}${inner}${space()}`);
  }
  const text0 = rnd.next() < 0.9 ? `{${members.join(',')}}` : value(0);
  // Edits by code point: a file's text is UTF-8, never half a surrogate pair.
  const chars = [...text0];
  const edits = rnd.next() < 0.25 ? 1 + Math.floor(rnd.next() * 2) : 0;
  for (let e = 0; e < edits; e += 1) {
    const at = Math.floor(rnd.next() * (chars.length + 1));
    if (rnd.next() < 0.6) chars.splice(at, 0, rnd.pick(NOISE));
    else chars.splice(at, 1);
  }
  const text = chars.join('');
  const mark = rnd.next() < 0.2 ? rnd.pick(['\ufeff', '\ufeff\ufeff', ' \ufeff']) : '';
  return mark + space() + text + space();
}

const runChecker = (inputs) => runLineTool(CHECKER, inputs);
const skipReason = buildSkipReason();

test('the host reads every data-file text as the page does', { skip: skipReason }, (t) => {
  assert.ok(existsSync(CHECKER), `${CHECKER} is missing from the build`);
  const corpus = [];
  for (const seed of [0xda7af11e, 20270103]) {
    const rnd = createRandom(seed);
    for (let n = 0; n < 6000; n += 1) corpus.push(generateText(rnd));
  }
  const host = runChecker(corpus);
  const differ = corpus
    .map((text, i) => ({ text, host: host[i], page: pageVerdict(text) }))
    .filter((c) => c.host !== c.page);
  assert.deepEqual(differ.slice(0, 10), [], `${differ.length} texts read differently`);

  // The corpus exercises every verdict, so agreement is not trivial.
  const counts = {};
  for (const v of host) counts[v] = (counts[v] || 0) + 1;
  t.diagnostic(`${corpus.length} texts: ${JSON.stringify(counts)}`);
  for (const v of ['unreadable', 'object', 'object set-up']) {
    assert.ok(counts[v] > corpus.length / 20, `corpus yields a fair share of ${v} verdicts`);
  }
});
