import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  degradedModuleText,
  formatEventCount,
  formatStatus,
  relativeTime,
  statusHeadline,
} from '../../src/lib/model/status-format.js';

const NOW = 1_800_000_000;
const at = { nowSec: NOW };

describe('formatStatus', () => {
  test('a missing or non-object status is unknown', () => {
    const unknown = {
      badge: 'unknown',
      showConnectCta: true,
      lastSync: 'never',
      events: '0',
      error: null,
      daemonVersion: '—',
      addonVersion: '—',
    };
    for (const status of [null, undefined, 'text', 42, [1]]) {
      assert.deepEqual(formatStatus(status, at), unknown, JSON.stringify(status));
    }
  });

  const badges = [
    ['error outranks staleness', { lastError: 'boom', updatedAt: NOW - 1200 }, 'error'],
    ['exactly 600 s old is not stale', { connected: true, updatedAt: NOW - 600 }, 'connected'],
    ['601 s old is stale', { connected: true, updatedAt: NOW - 601 }, 'stale'],
    ['staleness outranks degradation', { healthState: 'degraded', updatedAt: NOW - 601 }, 'stale'],
    ['degraded is an error', { connected: true, healthState: 'degraded' }, 'error'],
    ['connected', { connected: true }, 'connected'],
    ['not connected', { connected: false }, 'disconnected'],
    ['empty object', {}, 'disconnected'],
    ['custom stale limit', { connected: true, updatedAt: NOW - 61 }, 'stale', { staleAfterSec: 60 }],
  ];
  for (const [name, status, badge, extra] of badges) {
    test(`badge: ${name}`, () => {
      assert.equal(formatStatus(status, { ...at, ...extra }).badge, badge);
    });
  }

  const ctas = [
    [{ connected: true }, false],
    [{ connected: true, updatedAt: NOW - 601 }, true],
    [{ connected: true, healthState: 'degraded' }, false],
    [{ connected: 'yes' }, true],
    [{}, true],
  ];
  for (const [status, cta] of ctas) {
    test(`connect offer for ${JSON.stringify(status)}`, () => {
      assert.equal(formatStatus(status, at).showConnectCta, cta);
    });
  }

  const fields = [
    ['events with separators', { eventsSyncedTotal: 1234567 }, 'events', '1,234,567'],
    ['events absent', {}, 'events', '0'],
    ['events small', { eventsSyncedTotal: 999 }, 'events', '999'],
    ['events not a number', { eventsSyncedTotal: 'lots' }, 'events', '—'],
    ['last sync', { lastSyncAt: NOW - 7200 }, 'lastSync', '2 hours ago'],
    ['never synced', { lastSyncAt: null }, 'lastSync', 'never'],
    ['error text', { lastError: 'token expired' }, 'error', 'token expired'],
    ['no error', { connected: true }, 'error', null],
    ['daemon version', { daemonVersion: '1.4.0' }, 'daemonVersion', '1.4.0'],
    ['empty daemon version', { daemonVersion: '' }, 'daemonVersion', '—'],
    ['missing add-on version', {}, 'addonVersion', '—'],
    [
      'degraded module error',
      {
        connected: true,
        healthState: 'degraded',
        modules: { core: { enabled: true, healthy: true }, world_buffs: { healthy: false, lastError: { code: 'E1', message: 'upload refused' } } },
      },
      'error',
      'World Buffs: upload refused',
    ],
  ];
  for (const [name, status, field, value] of fields) {
    test(`${field}: ${name}`, () => {
      assert.equal(formatStatus(status, at)[field], value);
    });
  }
});

describe('relativeTime', () => {
  const cases = [
    [0, '0 seconds ago'],
    [-5, '0 seconds ago'],
    [1, '1 second ago'],
    [59, '59 seconds ago'],
    [60, '1 minute ago'],
    [119, '1 minute ago'],
    [3599, '59 minutes ago'],
    [3600, '1 hour ago'],
    [7200, '2 hours ago'],
    [86400, '1 day ago'],
    [86400 * 3 + 5, '3 days ago'],
  ];
  for (const [seconds, text] of cases) {
    test(`${seconds} s`, () => assert.equal(relativeTime(seconds), text));
  }
});

describe('degradedModuleText', () => {
  const cases = [
    ['message first', { crafting: { healthy: false, lastError: { code: 'C', message: 'M' } } }, 'Crafting: M'],
    ['code when no message', { core: { healthy: false, lastError: { code: 'C' } } }, 'Core: C'],
    ['default detail', { core: { healthy: false } }, 'Core: module sync failed'],
    ['unknown module under its own name', { mounts: { healthy: false } }, 'mounts: module sync failed'],
    [
      'disabled and pending modules are skipped',
      { core: { enabled: false, healthy: false }, crafting: {}, world_buffs: { healthy: false } },
      'World Buffs: module sync failed',
    ],
    ['none qualifies', { core: { healthy: true } }, 'One or more enabled modules need attention.'],
    ['no modules', undefined, 'One or more enabled modules need attention.'],
  ];
  for (const [name, modules, text] of cases) {
    test(name, () => assert.equal(degradedModuleText(modules), text));
  }
});

describe('statusHeadline', () => {
  const cases = [
    [
      { connected: true, updatedAt: NOW },
      'ok',
      'Connected — waiting for your first sync',
      'Log into WoW with the addon to send your first raid events.',
    ],
    [
      { connected: true, updatedAt: NOW, lastSyncAt: NOW - 60 },
      'ok',
      "You're all synced up",
      'Runs quietly in the background · last synced 1 minute ago',
    ],
    [
      { connected: true, updatedAt: NOW - 601 },
      'warn',
      "Hasn't synced in a while",
      'The companion may not be running — open WoW or restart it.',
    ],
    // The recorded error in the member's words; its own text is the error line's.
    [{ lastError: 'token expired' }, 'err', 'Something needs a look',
      'The guild no longer accepts this companion’s link. Link it again to go on syncing.'],
    [{ lastError: 'guild server unreachable' }, 'err', 'Something needs a look',
      'Can’t reach the guild server right now. The companion keeps trying; check your internet connection.'],
    [{ lastError: 'upload refused' }, 'err', 'Something needs a look', 'The companion hit an error.'],
    [
      { healthState: 'degraded', modules: { core: { healthy: false } } },
      'err',
      'Something needs a look',
      'Core: module sync failed',
    ],
    [null, 'idle', 'Starting up…', 'Checking the companion’s status.'],
    [{ connected: false }, 'idle', 'Not connected', 'Waiting to link up with the guild.'],
  ];
  for (const [status, tone, headline, subline] of cases) {
    test(headline, () => {
      assert.deepEqual(statusHeadline(status, at), { tone, headline, subline });
    });
  }
});

describe('the event count reads as the English (United States) number format', () => {
  // Intl is the reference the page's own formatter must match, here where
  // loading its locale data costs nothing that lasts.
  const reference = new Intl.NumberFormat('en-US');
  const counts = [
    0, -0, 7, 999, 1000, 12345, 1234567, -1234567, 2 ** 53, 2 ** 53 + 2, 1e20, 1e21, 1.5e23,
    Number.MAX_VALUE, -Number.MAX_VALUE, Number.MIN_VALUE,
    // Fractions round on the number's shortest digits, half away from zero.
    0.5, 2.5, -2.5, 1.0005, 999.9995, 0.9995, 0.0005, -0.0005, 0.00049999, 0.1 + 0.2, 1234.5678, 1e-7,
  ];
  test('the same text as Intl for whole numbers, huge ones and fractions', () => {
    for (const n of counts) assert.equal(formatEventCount(n), reference.format(n), `for ${n}`);
  });
  test('the same text as Intl for many numbers across the magnitudes', () => {
    // A fixed walk, so a failure names a number that can be tried again.
    let seed = 20261216;
    const next = () => { seed = (seed * 1103515245 + 12345) % 2 ** 31; return seed / 2 ** 31; };
    for (let i = 0; i < 20000; i += 1) {
      const n = (next() - 0.5) * 10 ** (Math.floor(next() * 32) - 8);
      const value = i % 3 === 0 ? Math.round(n) : i % 3 === 1 ? Math.round(n * 1e4) / 1e4 : n;
      assert.equal(formatEventCount(value), reference.format(value), `for ${value}`);
    }
  });
  test('anything but a finite number counts as 0', () => {
    for (const v of [NaN, Infinity, -Infinity, '12', null, undefined, 12n]) assert.equal(formatEventCount(v), '0');
  });
});
