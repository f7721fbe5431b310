import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  CHANGELOG, COLLAPSED_LIMIT, EXPANDED_LIMIT, changelogForDisplay, formatReleaseDate, hasMoreChangelog,
} from '../../src/lib/updates/changelog.js';
import { compareVersions } from '../../src/lib/updates/update-state.js';

describe('the built-in changelog', () => {
  test('34 entries from 0.2.69 back to 0.2.35, newest first, each with one to four highlights', () => {
    assert.equal(CHANGELOG.length, 34);
    assert.equal(CHANGELOG[0].version, '0.2.69');
    assert.equal(CHANGELOG[0].date, '2026-08-11');
    assert.equal(CHANGELOG.at(-1).version, '0.2.35');
    assert.equal(CHANGELOG.at(-1).date, '2026-07-03');
    for (let i = 1; i < CHANGELOG.length; i += 1) {
      const [newer, older] = [CHANGELOG[i - 1], CHANGELOG[i]];
      assert.ok(compareVersions(newer.version, older.version) > 0, `${newer.version} before ${older.version}`);
      assert.ok(newer.date >= older.date, `${newer.version} is not dated before ${older.version}`);
      assert.match(older.date, /^\d{4}-\d{2}-\d{2}$/);
    }
    for (const { version, highlights } of CHANGELOG) {
      assert.ok(highlights.length >= 1 && highlights.length <= 4, version);
    }
  });

  test('the release rows members were promised', () => {
    const byVersion = Object.fromEntries(CHANGELOG.map((e) => [e.version, e]));
    assert.deepEqual(byVersion['0.2.57'].highlights, [
      'Relaunches automatically after signed Windows updates instead of staying closed.',
      'Verifies the installed daemon and every configured Classic Era account reconnect before clearing update recovery.',
      'Uses tray and toast attention without showing or focusing the window.',
      'Keeps the permanent Core, Crafting, and World Buff Zevovevor couriers unchanged.',
    ]);
    assert.equal(byVersion['0.2.66'].date, '2026-08-04');
    assert.deepEqual(byVersion['0.2.44'].highlights,
      ['Updates now show real progress: percent complete, download size, and speed instead of a static spinner']);
  });
});

describe('changelog display', () => {
  test('collapsed 5, expanded 10, the installed entry tagged', () => {
    const collapsed = changelogForDisplay('0.2.67');
    assert.deepEqual(collapsed.map((e) => [e.version, e.isInstalled]),
      [['0.2.69', false], ['0.2.68', false], ['0.2.67', true], ['0.2.66', false], ['0.2.65', false]]);
    assert.equal(changelogForDisplay('0.2.69', CHANGELOG, EXPANDED_LIMIT).length, 10);
    assert.equal(hasMoreChangelog(), true);
    assert.equal(COLLAPSED_LIMIT, 5);
  });

  test('a developer build ("dev") or no version tags none', () => {
    for (const installed of ['dev', '', null, undefined]) {
      assert.ok(changelogForDisplay(installed).every((e) => e.isInstalled === false), String(installed));
    }
  });

  test('five entries or fewer: no toggle; a list of other entries is used as given', () => {
    const few = CHANGELOG.slice(0, 5);
    assert.equal(hasMoreChangelog(few), false);
    assert.equal(hasMoreChangelog(CHANGELOG.slice(0, 6)), true);
    assert.deepEqual(changelogForDisplay('x', [{ version: 'x', date: '', highlights: [] }]),
      [{ version: 'x', date: '', highlights: [], isInstalled: true }]);
    assert.deepEqual(changelogForDisplay('0.2.69', []), []);
  });
});

describe('release dates', () => {
  test('a calendar date shows as that day in every time zone', () => {
    assert.equal(formatReleaseDate('2026-08-11', 'en-US'), 'Aug 11, 2026');
    assert.equal(formatReleaseDate('2026-01-01', 'en-US'), 'Jan 1, 2026');
  });

  test('a timestamp is formatted; an unparsable text shows its first 10 characters', () => {
    assert.match(formatReleaseDate('2026-08-12T12:00:00Z', 'en-US'), /^Aug 1[23], 2026$/);
    assert.equal(formatReleaseDate('soon, honestly', 'en-US'), 'soon, hone');
    assert.equal(formatReleaseDate('', 'en-US'), '');
    assert.equal(formatReleaseDate(undefined, 'en-US'), '');
  });
});
