// Properties of the status formatting (lib/status-format) over anything a
// status.json may hold: it never throws, and its badge, tone and texts keep
// their rules whatever the fields carry.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import fc from 'fast-check';

import { degradedModuleText, formatStatus, relativeTime, statusHeadline, statusTone } from '../../../src/lib/model/status-format.js';
import { checkProperty } from './property-runs.js';

const FILE = 'status-format';

const BADGE_TONES = { connected: 'ok', stale: 'warn', error: 'err', disconnected: 'idle', unknown: 'idle' };
const NOW = 1_800_000_000;

// Keys that mean something to JavaScript itself, beside the fields the
// formatting reads.
const SPECIAL_KEYS = ['toString', 'valueOf', '__proto__', 'constructor', 'toJSON', 'message', 'code', 'enabled', 'healthy', 'lastError'];

const hostileValue = fc.letrec((tie) => ({
  value: fc.oneof(
    { depthSize: 'small' },
    fc.jsonValue({ maxDepth: 2 }),
    fc.constantFrom(0, -1, 1e308, -1e308, NOW, NOW + 10_000, '', 'degraded', true, false, null),
    fc.dictionary(fc.constantFrom(...SPECIAL_KEYS), tie('value'), { maxKeys: 4 }),
    fc.array(tie('value'), { maxLength: 3 }),
  ),
}));

const modules = fc.dictionary(
  fc.oneof(fc.constantFrom('core', 'crafting', 'world_buffs', '__proto__', 'toString'), fc.string({ maxLength: 8 })),
  fc.oneof(
    fc.record(
      { enabled: fc.oneof(fc.boolean(), hostileValue.value), healthy: fc.oneof(fc.boolean(), hostileValue.value), lastError: hostileValue.value },
      { requiredKeys: [] },
    ),
    hostileValue.value,
  ),
  { maxKeys: 4 },
);

const statusFields = {
  lastError: hostileValue.value,
  updatedAt: hostileValue.value,
  lastSyncAt: hostileValue.value,
  healthState: fc.oneof(fc.constant('degraded'), hostileValue.value),
  connected: hostileValue.value,
  eventsSyncedTotal: hostileValue.value,
  daemonVersion: hostileValue.value,
  addonVersion: hostileValue.value,
  modules: fc.oneof(modules, hostileValue.value),
};

// What reading status.json gives: the generated value through JSON text, so
// a key such as "__proto__" is an own field as JSON.parse makes it.
const statusJson = fc
  .oneof(fc.record(statusFields, { requiredKeys: [] }), fc.dictionary(fc.constantFrom(...SPECIAL_KEYS, ...Object.keys(statusFields)), hostileValue.value), hostileValue.value)
  .map((value) => JSON.parse(JSON.stringify(value) ?? 'null'));

test('formatting any status.json never throws, and badge, tone and texts keep their rules', () => {
  checkProperty(FILE, 'any status', [statusJson, fc.constantFrom(NOW, NOW + 601)], (status, nowSec) => {
    const formatted = formatStatus(status, { nowSec });
    const headline = statusHeadline(status, { nowSec });
    assert.ok(Object.hasOwn(BADGE_TONES, formatted.badge), formatted.badge);
    assert.equal(headline.tone, BADGE_TONES[formatted.badge]);
    assert.equal(statusTone(status, { nowSec }), headline.tone);
    for (const key of ['lastSync', 'events', 'daemonVersion', 'addonVersion']) {
      assert.equal(typeof formatted[key], 'string', key);
    }
    assert.equal(typeof formatted.showConnectCta, 'boolean');
    assert.ok(formatted.error === null || (typeof formatted.error === 'string' && formatted.error !== ''), String(formatted.error));
    if (formatted.badge === 'error') assert.equal(typeof formatted.error, 'string');
    for (const key of ['headline', 'subline']) {
      assert.ok(typeof headline[key] === 'string' && headline[key] !== '', key);
    }
  });
});

test('the degraded-module text names a module or says none qualifies, for any modules value', () => {
  checkProperty(FILE, 'degraded text', [modules.map((m) => JSON.parse(JSON.stringify(m)))], (value) => {
    const line = degradedModuleText(value);
    assert.equal(typeof line, 'string');
    assert.ok(line === 'One or more enabled modules need attention.' || /^.*: .+$/s.test(line), line);
  });
});

const UNIT_LENGTHS = { day: 86400, hour: 3600, minute: 60, second: 1 };

test('relative time takes the largest unit the seconds reach and rounds down', () => {
  const seconds = fc.oneof(fc.integer({ min: 0, max: 10 ** 12 }), fc.double({ min: 0, max: 1e12, noNaN: true }));
  checkProperty(FILE, 'relative time', [seconds], (s) => {
    const match = /^(\d+) (second|minute|hour|day)(s?) ago$/.exec(relativeTime(s));
    assert.ok(match, relativeTime(s));
    const [, digits, unit, plural] = match;
    const n = Number(digits);
    const length = UNIT_LENGTHS[unit];
    assert.ok(n * length <= s && s < (n + 1) * length, `${s} → ${relativeTime(s)}`);
    const larger = Object.values(UNIT_LENGTHS).filter((l) => l > length);
    assert.ok(larger.every((l) => s < l), `${s} reaches a larger unit than ${unit}`);
    assert.equal(plural === '', n === 1);
  });
});

test('no value of a time field gives anything but a relative time or never', () => {
  checkProperty(FILE, 'time fields', [hostileValue.value.map((v) => JSON.parse(JSON.stringify(v) ?? 'null'))], (value) => {
    const { lastSync } = formatStatus({ lastSyncAt: value }, { nowSec: NOW });
    assert.match(lastSync, /^(never|\d+ (second|minute|hour|day)s? ago)$/);
  });
});

test('the event count reads back as the number, in groups of three digits', () => {
  checkProperty(FILE, 'event count', [fc.integer({ min: 0, max: Number.MAX_SAFE_INTEGER })], (n) => {
    const { events } = formatStatus({ eventsSyncedTotal: n }, { nowSec: NOW });
    assert.match(events, /^\d{1,3}(,\d{3})*$/);
    assert.equal(events.replaceAll(',', ''), String(n));
  });
});
