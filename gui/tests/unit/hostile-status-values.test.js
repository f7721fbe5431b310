// Status values of the wrong type or range, read from status.json text as
// the page reads it: every field the Status view shows (its figures, error
// line, lead and account rows) shows the field's placeholder, never
// Infinity, NaN, "[object Object]" or a list's join.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { parseDataFile } from '../../src/lib/host/config-merge.js';
import { formatStatus, statusHeadline } from '../../src/lib/model/status-format.js';
import { eventsText, figuresModel } from '../../src/lib/views/status/status-view-model.js';

const NOW = 1_800_000_000;
const opts = { nowSec: NOW };
const HOSTILE = ['1e400', '-1e400', '[1, 2]', '{"a": 1}', '{"toString": 1}', 'true', '"12"', '-5'];

// A connected slice with one field's raw JSON text.
const slice = (field, raw) => parseDataFile(`{"connected": true, "updatedAt": ${NOW}, "${field}": ${raw}}`);

// What the view shows of a slice, as texts.
function shown(status) {
  const figures = figuresModel(status, opts);
  const formatted = formatStatus(status, opts);
  const lead = statusHeadline(status, opts);
  return {
    lastSync: figures.lastSync,
    events: eventsText(figures.events),
    cursor: figures.cursor,
    error: figures.error,
    subline: lead.subline,
    daemonVersion: formatted.daemonVersion,
    addonVersion: formatted.addonVersion,
  };
}

describe('hostile status values', () => {
  // [field, raw JSON, the shown field, what it shows]
  const cases = [
    ...HOSTILE.filter((raw) => raw !== '-5').map((raw) => ['watermark', raw, 'cursor', '—']),
    ['watermark', '-5', 'cursor', '-5'],
    ['watermark', '1042', 'cursor', '1042'],
    ...HOSTILE.map((raw) => ['eventsSyncedTotal', raw, 'events', '—']),
    ['eventsSyncedTotal', 'null', 'events', '0'],
    ['eventsSyncedTotal', '1234567', 'events', '1,234,567'],
    ...HOSTILE.map((raw) => ['lastSyncAt', raw, 'lastSync', 'never']),
    ['lastSyncAt', String(NOW - 60), 'lastSync', '1 minute ago'],
    ...HOSTILE.filter((raw) => raw !== '"12"').map((raw) => ['lastError', raw, 'error', 'The companion hit an error.']),
    ['lastError', '"token expired"', 'error', 'token expired'],
    ['lastError', '""', 'error', null],
    ['lastError', '0', 'error', null],
    ...HOSTILE.filter((raw) => raw !== '"12"').map((raw) => ['lastError', raw, 'subline', 'The companion hit an error.']),
    ...HOSTILE.filter((raw) => raw !== '"12"').map((raw) => ['daemonVersion', raw, 'daemonVersion', '—']),
    ...HOSTILE.filter((raw) => raw !== '"12"').map((raw) => ['addonVersion', raw, 'addonVersion', '—']),
    ['daemonVersion', '"1.4.2"', 'daemonVersion', '1.4.2'],
  ];
  for (const [field, raw, part, expected] of cases) {
    test(`${field} ${raw} shows ${part} ${JSON.stringify(expected)}`, () => {
      assert.equal(shown(slice(field, raw))[part], expected);
    });
  }

  test('a module error that is not a text shows its code, else the fixed detail', () => {
    for (const [lastError, expected] of [
      ['{"message": {"a": 1}, "code": "E1"}', 'Core: E1'],
      ['{"message": [1, 2], "code": 1e400}', 'Core: module sync failed'],
      ['[1, 2]', 'Core: module sync failed'],
    ]) {
      const status = parseDataFile(`{"connected": true, "healthState": "degraded", "modules": {"core": {"healthy": false, "lastError": ${lastError}}}}`);
      assert.equal(formatStatus(status, opts).error, expected, lastError);
    }
  });

  test('no hostile value reaches the screen raw', () => {
    const raw = /Infinity|NaN|\[object|^1,2$|"a"/;
    for (const field of ['watermark', 'eventsSyncedTotal', 'lastSyncAt', 'lastError', 'daemonVersion', 'addonVersion']) {
      for (const value of HOSTILE) {
        for (const [part, text] of Object.entries(shown(slice(field, value)))) {
          assert.doesNotMatch(String(text), raw, `${field} ${value}: ${part}`);
        }
      }
    }
  });
});
