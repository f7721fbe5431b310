import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  addonsDirFromCandidate,
  buildArgs,
  firstJsonValue,
  parseJsonObjects,
} from '../../src/lib/host/daemon-client.js';
import { plainWalk } from '../support/plain-walk.js';

describe('buildArgs', () => {
  const vectors = [
    ['install-addons', { addonsDir: 'D', profile: 'anniversary' }, ['install-addons', '--addons-dir', 'D']],
    ['install-addons', { addonsDir: 'D', profile: 'classic_era' }, ['install-addons', '--addons-dir', 'D', '--profile', 'classic_era']],
    ['addon-status', { addonsDir: 'D' }, ['addon-status', '--addons-dir', 'D']],
    ['pair', { profile: 'classic_era' }, ['pair', '--profile', 'classic_era']],
    ['pair', { profile: 'anniversary' }, ['pair']],
    ['pair', {}, ['pair']],
    ['status', { profile: 'classic_era' }, ['status', '--profile', 'classic_era']],
    ['detect-wow', { root: '' }, ['detect-wow']],
    ['detect-wow', { root: 'C:\\Games' }, ['detect-wow', '--root', 'C:\\Games']],
    ['profile-repair-plan', { root: 'R' }, ['profile-repair-plan', '--root', 'R']],
    ['profile-repair-apply', {}, ['profile-repair-apply']],
    ['init-saved-variables', { path: 'P' }, ['init-saved-variables', '--path', 'P']],
    ['retirement-status', undefined, ['retirement-status']],
    ['profile-manifest', { profile: 'anniversary' }, ['profile-manifest']],
    ['list-modules', { profile: '' }, ['list-modules']],
    ['install-addons', { addonsDir: 42 }, ['install-addons', '--addons-dir', '42']],
  ];
  for (const [subcommand, opts, expected] of vectors) {
    test(`${subcommand} ${JSON.stringify(opts)}`, () => {
      assert.deepEqual(buildArgs(subcommand, opts), expected);
    });
  }

  const violations = [
    ['nonsense', {}, 'unknown subcommand: nonsense'],
    ['supervise', {}, 'unknown subcommand: supervise'],
    ['install-addons', { profile: 'classic_era' }, 'install-addons requires addonsDir'],
    ['addon-status', { addonsDir: '' }, 'addon-status requires addonsDir'],
    ['init-saved-variables', { path: null }, 'init-saved-variables requires path'],
    ['detect-wow', { profile: 'classic_era' }, 'detect-wow does not take a profile'],
    ['purge', { profile: 'x' }, 'purge does not take a profile'],
  ];
  for (const [subcommand, opts, message] of violations) {
    test(`${subcommand} ${JSON.stringify(opts)} throws "${message}"`, () => {
      assert.throws(() => buildArgs(subcommand, opts), { message });
    });
  }
});

describe('parseJsonObjects', () => {
  const cases = [
    {
      name: 'log line, one-line object and pretty-printed object',
      text: 'starting up\n{"a":1}\nmore log\n{\n  "b": [1, 2]\n}\n',
      values: [{ a: 1 }, { b: [1, 2] }],
    },
    {
      name: 'braces, brackets and escaped quotes inside strings',
      text: '{"s":"a } ] { [ \\" still"}{"t":"\\\\"}',
      values: [{ s: 'a } ] { [ " still' }, { t: '\\' }],
    },
    { name: 'bracketed log tag is dropped', text: '[INFO] ready {"ok":true}', values: [{ ok: true }] },
    { name: 'bracketed number is a value', text: '[2] ready', values: [[2]] },
    { name: 'unclosed object at the end yields nothing', text: '{"a":1} {"b":', values: [{ a: 1 }] },
    { name: 'text ending inside a string', text: '{"a":1} {"b":"unterminated', values: [{ a: 1 }] },
    { name: 'closers at depth 0 are ignored', text: '} ] {"a":1}', values: [{ a: 1 }] },
    { name: 'mismatched closer drops the chunk', text: '{"a":[1}] {"b":2}', values: [{ b: 2 }] },
    {
      name: 'a quote in log text opens a string up to the next quote',
      text: 'said "hello {"x":1}" then {"y":2}',
      values: [{ y: 2 }],
    },
    { name: 'top-level list', text: '[{"name":"core"}]', values: [[{ name: 'core' }]] },
    { name: 'nothing but log text', text: 'no json here\n', values: [] },
    { name: 'empty text', text: '', values: [] },
    { name: 'not a text', text: null, values: [] },
    { name: 'stray backslash outside strings', text: 'C:\\path {"a":"b"}', values: [{ a: 'b' }] },
  ];
  for (const { name, text, values } of cases) {
    test(name, () => {
      assert.deepEqual(parseJsonObjects(text), values);
    });
  }
});

function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function randomOutput(random) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  const value = () => pick([
    { a: 1, s: 'x } ] " \\ {' },
    [1, [2, { b: null }], 'q"uote'],
    { nested: { deep: [{}, []] }, path: 'C:\\WoW\\WTF' },
    [],
    {},
    [true, null],
    [false],
    [null],
    [-1.5e3],
    'plain',
  ]);
  const pieces = [];
  const count = 1 + Math.floor(random() * 8);
  for (let n = 0; n < count; n += 1) {
    const indent = pick(['', '', '  ', '\t']);
    pieces.push(pick([
      () => JSON.stringify(value()),
      () => indent + JSON.stringify(value(), null, 2).replaceAll('\n', `\n${indent}`),
      () => JSON.stringify(value(), null, 4),
      () => `${JSON.stringify(value())} trailing ${JSON.stringify(value())}`,
      () => pick(['[INFO] ready', '[2]', 'said "hi', 'unmatched {', 'x }', '\\"', 'C:\\path\\', '  ', '{\n]', '[\n}']),
    ])());
  }
  let text = pieces.join(pick(['\n', '\r\n', ' ', '\n\n']));
  if (random() < 0.3) text = text.slice(0, Math.floor(random() * text.length));
  return text;
}

test('parseJsonObjects agrees with the plain walk on generated output', () => {
  const random = seededRandom(20260101);
  for (let round = 0; round < 3000; round += 1) {
    const text = randomOutput(random);
    assert.deepEqual(parseJsonObjects(text), plainWalk(text), JSON.stringify(text));
    assert.deepEqual(firstJsonValue(text), plainWalk(text)[0], JSON.stringify(text));
  }
});

describe('addonsDirFromCandidate', () => {
  const cases = [
    [
      'C:\\WoW\\_anniversary_\\WTF\\Account\\ACC\\SavedVariables\\Quorvane.lua',
      'C:\\WoW\\_anniversary_\\Interface\\AddOns',
    ],
    ['/games/wow/_classic_era_/WTF/Account/A/SavedVariables/QuorvaneEra.lua', '/games/wow/_classic_era_/Interface/AddOns'],
    ['/a/WTF/b/WTF/Account/A/x.lua', '/a/WTF/b/Interface/AddOns'],
    ['C:/mixed\\WTF/Account', 'C:\\mixed\\Interface\\AddOns'],
    ['/games/wow/wtf/Account/A/x.lua', null],
    ['WTF/Account/A/x.lua', null],
    ['', null],
    [undefined, null],
  ];
  for (const [candidate, expected] of cases) {
    test(String(candidate), () => {
      assert.equal(addonsDirFromCandidate(candidate), expected);
    });
  }
});

describe('first value of a run', () => {
  test('only the first printed value counts; nothing printed is undefined', () => {
    assert.deepEqual(firstJsonValue('[info] x\n{"ok":true}\n{"ok":false}'), { ok: true });
    assert.deepEqual(firstJsonValue('[INFO] {"a":[1}] then\n{\n  "b": 2\n}\n{"c":'), { b: 2 });
    assert.equal(firstJsonValue('[INFO] no json {"a":'), undefined);
    assert.equal(firstJsonValue(null), undefined);
  });
});

