import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  compareVersions, deriveUpdateState, firstKnownVersion, unsupportedUpdateState,
} from '../../src/lib/updates/update-state.js';

describe('update check pieces', () => {
  test('the installed version is the first one known, else "dev"', () => {
    assert.equal(firstKnownVersion(undefined, '', '  ', '1.4.2', '0.2.69'), '1.4.2');
    assert.equal(firstKnownVersion(null, 7, undefined), 'dev');
  });

  test('a shell without an updater', () => {
    assert.deepEqual(unsupportedUpdateState({ installed: '1.4.2', isDev: true }), {
      kind: 'unsupported', installed: '1.4.2', isDev: true, title: 'Updates aren’t available in this build',
      subtitle: 'This copy was built without the updater.', primaryLabel: null, notes: '', date: '',
    });
  });
});

describe('version comparison', () => {
  const cases = [
    ['0.2.10', '0.2.9', 1],
    ['0.2.9', '0.2.10', -1],
    ['1.0', '1.0.0', 0],
    ['0.2.69', '0.2.69', 0],
    ['1.2.3-beta', '1.2.3', 0], // only leading digits of a part count
    ['1.x.1', '1.0.1', 0], // a part without digits counts as 0
    ['2', '1.99.99', 1],
    ['0.2.070', '0.2.69', 1], // base 10, leading zeros are no octal
  ];
  for (const [a, b, expected] of cases) {
    test(`${a} vs ${b}`, () => assert.equal(compareVersions(a, b), expected));
  }
});

describe('deriveUpdateState', () => {
  const rows = [
    {
      name: 'unsupported outranks everything',
      input: { installed: '0.2.69', supported: false, checking: true, error: 'boom', isDev: true, latest: '0.2.70' },
      expected: { kind: 'unsupported', installed: '0.2.69', isDev: true, title: 'Updates aren’t available in this build',
        subtitle: 'This copy was built without the updater.', primaryLabel: null },
    },
    {
      name: 'checking outranks an error',
      input: { installed: '0.2.69', checking: true, error: 'manifest missing version', latest: '0.2.70' },
      expected: { kind: 'checking', installed: '0.2.69', isDev: false, title: 'Checking for updates…', subtitle: '',
        primaryLabel: 'Check again' },
    },
    {
      name: 'an error outranks the developer short-cut and keeps the latest',
      input: { installed: '0.2.69', isDev: true, error: 'manifest fetch failed (503)', latest: '0.2.70' },
      expected: { kind: 'error', installed: '0.2.69', isDev: true, latest: '0.2.70', title: 'Couldn’t check for updates',
        subtitle: 'The update server’s answer couldn’t be used. Try again in a little while.', details: 'manifest fetch failed (503)',
        primaryLabel: 'Try again' },
    },
    {
      name: 'a developer build with a known latest never reports available',
      input: { installed: '0.2.69', isDev: true, latest: '0.2.70' },
      expected: { kind: 'dev', installed: '0.2.69', isDev: true, latest: '0.2.70', title: 'Developer build',
        subtitle: 'Updates aren’t auto-installed here · latest v0.2.70', primaryLabel: 'Check again' },
    },
    {
      name: 'a developer build without a latest',
      input: { installed: 'dev', isDev: true },
      expected: { kind: 'dev', installed: 'dev', isDev: true, latest: null, title: 'Developer build',
        subtitle: 'Updates aren’t auto-installed in dev builds.', primaryLabel: 'Check again' },
    },
    {
      name: '0.2.10 is newer than 0.2.9',
      input: { installed: '0.2.9', latest: '0.2.10' },
      expected: { kind: 'available', installed: '0.2.9', isDev: false, latest: '0.2.10', title: 'Update available — v0.2.10',
        subtitle: 'Zevovevor restarts automatically when it finishes.', primaryLabel: 'Update now' },
    },
    {
      name: 'the same version is up to date',
      input: { installed: '0.2.69', latest: '0.2.69' },
      expected: { kind: 'up-to-date', installed: '0.2.69', isDev: false, latest: '0.2.69', title: 'You’re up to date',
        subtitle: '', primaryLabel: 'Check again' },
    },
    {
      name: 'an older latest is up to date too',
      input: { installed: '0.2.69', latest: '0.2.60' },
      expected: { kind: 'up-to-date', installed: '0.2.69', isDev: false, latest: '0.2.60', title: 'You’re up to date',
        subtitle: '', primaryLabel: 'Check again' },
    },
  ];
  for (const { name, input, expected } of rows) {
    test(name, () => assert.deepEqual(deriveUpdateState(input), expected));
  }
});
