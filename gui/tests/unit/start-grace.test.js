import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { calmTones, isStartSettling } from '../../src/lib/model/start-grace.js';
import { deriveAlertTones } from '../../src/lib/model/account-status.js';
import { createBackgroundMonitor } from '../../src/lib/dashboard/dashboard-state.js';
import { createHealthAlarm } from '../../src/lib/model/health-alarm.js';
import { createEscalationSignal } from '../../src/lib/model/escalation-signal.js';

const T0 = 1_700_000_000_000;
const S = 1000;
const SEC0 = T0 / S;
const GRACE = { startedAtMs: T0, graceMs: 90 * S };
const PAIRED = { paired: true };

const notConnected = (updatedAt) => ({ connected: false, updatedAt });
const failing = (updatedAt) => ({ connected: false, lastError: 'guild server unreachable', updatedAt });
const healthy = (updatedAt) => ({ connected: true, lastSyncAt: updatedAt - 5, updatedAt });

describe('isStartSettling', () => {
  const cases = [
    ['no start noted', { startedAtMs: null, graceMs: 90 * S }, null, T0 + S, false],
    ['no status file yet', GRACE, null, T0 + 5 * S, true],
    ['the last run\'s "not connected"', GRACE, notConnected(SEC0 - 300), T0 + 5 * S, true],
    ['an error written before the start', GRACE, failing(SEC0 - 1), T0 + 5 * S, true],
    ['a stale file from long ago', GRACE, notConnected(SEC0 - 7200), T0 + 5 * S, true],
    ['the new daemon not connected yet', GRACE, notConnected(SEC0 + 3), T0 + 5 * S, true],
    ['an error the new daemon wrote: shown at once', GRACE, failing(SEC0 + 2), T0 + 5 * S, false],
    ['an error written in the start\'s own second', GRACE, failing(SEC0), T0 + 5 * S, false],
    ['the last moment of the grace', GRACE, null, T0 + 90 * S - 1, true],
    ['exactly the grace after the start: over', GRACE, null, T0 + 90 * S, false],
    ['long after', GRACE, notConnected(SEC0 + 100), T0 + 600 * S, false],
    ['a clock before the start', GRACE, null, T0 - S, false],
    ['a shortened grace', { startedAtMs: T0, graceMs: 10 * S }, null, T0 + 10 * S, false],
  ];
  for (const [name, grace, status, atMs, expected] of cases) {
    test(name, () => {
      const tones = deriveAlertTones(status, PAIRED, { nowSec: Math.floor(atMs / S) });
      assert.equal(isStartSettling(grace, status, tones, atMs), expected);
    });
  }
});

test('calm tones ask for no attention and keep the alarm\'s own', () => {
  const tones = { dotTone: 'err', alarmTone: 'err', alarmError: 'x', attentionTone: 'err' };
  assert.deepEqual(calmTones(tones), { dotTone: 'idle', alarmTone: 'err', alarmError: 'x', attentionTone: 'ok' });
  assert.equal(calmTones({ ...tones, dotTone: 'ok' }).dotTone, 'ok');
});

describe('the poll after the program\'s own capture start', () => {
  /**
   * Polls every 5 s for `seconds` from a mount at T0, with capture started
   * by the program at `startedAtMs`; returns the tray calls and the polls
   * that reported settling.
   */
  function run({ seconds, status, startedAtMs = T0, graceMs = 90 * S }) {
    const clock = { ms: T0, now: () => clock.ms };
    const monitor = createBackgroundMonitor({
      alarm: createHealthAlarm({ graceMs, now: clock.now, bootMs: T0 }),
      signal: createEscalationSignal({ now: clock.now }),
      now: clock.now,
      startGrace: () => ({ startedAtMs, graceMs }),
    });
    const tray = [];
    const settling = [];
    const dots = new Set();
    for (let t = 0; t <= seconds; t += 5) {
      clock.ms = T0 + t * S;
      const out = monitor.poll(status(clock.ms), PAIRED);
      if (out.effects.trayAttention !== null) tray.push([t, out.effects.trayAttention]);
      if (out.settling) settling.push(t);
      if (t < 90) dots.add(out.tones.dotTone);
    }
    return { tray, settling, dots };
  }

  test('a daemon that never reports: calm for the grace, then the tray lights at once', () => {
    const { tray, settling, dots } = run({ seconds: 120, status: () => null });
    assert.deepEqual(tray, [[90, true]]);
    assert.deepEqual(settling, [0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85]);
    assert.deepEqual([...dots], ['idle']);
  });

  test('a daemon that connects within the grace: the tray never changes', () => {
    const { tray } = run({ seconds: 120, status: (ms) => (ms < T0 + 8 * S ? notConnected(SEC0 - 60) : healthy(Math.floor(ms / S))) });
    assert.deepEqual(tray, []);
  });

  test('an error the new daemon writes lights the tray at the next poll, grace or not', () => {
    const { tray, settling } = run({ seconds: 30, status: (ms) => (ms < T0 + 12 * S ? null : failing(Math.floor(ms / S))) });
    assert.deepEqual(tray, [[15, true]]);
    assert.deepEqual(settling, [0, 5, 10]);
  });

  test('without a start of its own the mount shows what it reads, as before', () => {
    const { tray, settling } = run({ seconds: 10, status: () => null, startedAtMs: null });
    assert.deepEqual(tray, [[0, true]]);
    assert.deepEqual(settling, []);
  });

  test('a start noted before this mount keeps its own clock', () => {
    const { tray } = run({ seconds: 60, status: () => null, startedAtMs: T0 - 80 * S });
    assert.deepEqual(tray, [[10, true]]);
  });
});
