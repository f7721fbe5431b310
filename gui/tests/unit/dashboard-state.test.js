import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  createBackgroundMonitor,
  deriveBackgroundEffects,
  sameTabStrip,
  shortcutRoute,
  tabButtonModel,
} from '../../src/lib/dashboard/dashboard-state.js';
import { VIEWS, viewFor } from '../../src/lib/dashboard/view-table.js';
import { createEscalationSignal } from '../../src/lib/model/escalation-signal.js';
import { createHealthAlarm } from '../../src/lib/model/health-alarm.js';

describe('deriveBackgroundEffects', () => {
  const none = { recover: false, navigateToStatus: false, trayAttention: null, toast: false };
  const cases = [
    ['nothing given', {}, none],
    ['no act, no sig', { act: undefined, sig: null }, none],
    ['a silent restart', { act: { recover: true, popup: false } }, { ...none, recover: true }],
    ['an escalation with a notification', { act: { recover: false, popup: true }, sig: { trayAttention: true, trayChanged: false, toast: true } },
      { ...none, navigateToStatus: true, toast: true }],
    ['a flip to attention', { sig: { trayAttention: true, trayChanged: true, toast: false } }, { ...none, trayAttention: true }],
    ['a flip back', { sig: { trayAttention: false, trayChanged: true, toast: false } }, { ...none, trayAttention: false }],
    ['attention without a flip makes no call', { sig: { trayAttention: true, trayChanged: false } }, none],
  ];
  for (const [name, input, effects] of cases) {
    test(name, () => {
      const out = deriveBackgroundEffects(input);
      // Exactly these four fields: none shows, focuses or raises the window.
      assert.deepEqual(out, effects);
    });
  }
});

describe('createBackgroundMonitor', () => {
  const T0 = 1_700_000_000_000;
  const PAIRED = { paired: true };
  const healthy = (ms) => ({
    connected: true, lastSyncAt: Math.floor(ms / 1000) - 10, updatedAt: Math.floor(ms / 1000), daemonVersion: '1.4.2',
  });

  function monitorAt(clock, alarmOptions = {}) {
    return createBackgroundMonitor({
      alarm: createHealthAlarm({ ...alarmOptions, now: clock.now, bootMs: clock.now() }),
      signal: createEscalationSignal({ now: clock.now }),
      now: clock.now,
    });
  }

  /** Polls every 5 s from the mount for `seconds`, answering the events by time. */
  function run({ seconds, status = () => null, config = PAIRED, rejectRestart = false, alarm }) {
    const clock = { ms: T0, now: () => clock.ms };
    const monitor = monitorAt(clock, alarm);
    const events = [];
    for (let t = 0; t <= seconds; t += 5) {
      clock.ms = T0 + t * 1000;
      const { effects } = monitor.poll(status(clock.ms), config);
      if (effects.recover) {
        events.push([t, 'recover']);
        if (rejectRestart) monitor.recoveryRejected();
      }
      if (effects.navigateToStatus) events.push([t, 'status']);
      if (effects.trayAttention !== null) events.push([t, `tray ${effects.trayAttention}`]);
      if (effects.toast) events.push([t, 'notify']);
    }
    return { events, monitor };
  }

  test('the worked timeline of a paired install that stays down', () => {
    const { events } = run({ seconds: 400 });
    assert.deepEqual(events, [[0, 'tray true'], [270, 'recover'], [330, 'status'], [330, 'notify']]);
  });

  test('a rejected silent restart escalates on the next poll', () => {
    const { events, monitor } = run({ seconds: 300, rejectRestart: true });
    assert.deepEqual(events, [[0, 'tray true'], [270, 'recover'], [275, 'status'], [275, 'notify']]);
    assert.equal(monitor.recoveryThrew(), true);
  });

  test('an ok alarm tone clears the rejected restart', () => {
    const clock = { ms: T0, now: () => clock.ms };
    const monitor = monitorAt(clock);
    monitor.recoveryRejected();
    monitor.poll(healthy(clock.ms), PAIRED);
    assert.equal(monitor.recoveryThrew(), false);
  });

  test('an unpaired install escalates without a restart; the tray stays normal', () => {
    const { events } = run({ seconds: 300, config: { paired: false } });
    assert.deepEqual(events, [[270, 'status'], [270, 'notify']]);
  });

  test('a healthy install makes no call at all; recovery turns the tray off once', () => {
    assert.deepEqual(run({ seconds: 60, status: healthy }).events, []);
    const down = T0 + 20_000;
    const { events } = run({ seconds: 40, status: (ms) => (ms < down ? null : healthy(ms)) });
    assert.deepEqual(events, [[0, 'tray true'], [20, 'tray false']]);
  });

  test('the alarm timings are parameters', () => {
    const { events } = run({ seconds: 40, alarm: { graceMs: 5000, sustainMs: 10000, recoverGraceMs: 10000 } });
    assert.deepEqual(events, [[0, 'tray true'], [15, 'recover'], [25, 'status'], [25, 'notify']]);
  });

  test('the tones of the poll are reported', () => {
    const clock = { ms: T0, now: () => clock.ms };
    const { tones } = monitorAt(clock).poll(null, null);
    assert.deepEqual(tones, { dotTone: 'idle', alarmTone: 'idle', alarmError: null, attentionTone: 'ok' });
  });
});

describe('shortcutRoute', () => {
  const cases = [
    [{ key: '1', ctrlKey: true }, 'status'],
    [{ key: '5', ctrlKey: true }, 'about'],
    [{ key: '3', metaKey: true }, 'updates'],
    [{ key: '6', ctrlKey: true }, null],
    [{ key: '0', ctrlKey: true }, null],
    [{ key: '1' }, null],
    [{ key: '11', ctrlKey: true }, null],
    [{ key: 'a', ctrlKey: true }, null],
    [{}, null],
  ];
  for (const [event, route] of cases) {
    test(JSON.stringify(event), () => assert.equal(shortcutRoute(event), route));
  }
});

describe('views and tabs', () => {
  test('the view table in rail order, unknown routes fall back to Status', () => {
    assert.ok(VIEWS.every((v) => typeof v.render === 'function'));
    assert.deepEqual(VIEWS.map((v) => [v.id, v.label, v.icon]), [
      ['status', 'Status', 'activity'], ['modules', 'Modules', 'puzzle'], ['updates', 'Updates', 'refresh'],
      ['settings', 'Settings', 'settings'], ['about', 'About', 'info'],
    ]);
    assert.equal(viewFor('about').label, 'About');
    assert.equal(viewFor('nope').id, 'status');
  });

  test('tab buttons', () => {
    const anniversary = { id: 'anniversary', label: 'Anniversary (TBC)', configured: true };
    const era = { id: 'classic_era', label: 'Classic Era', configured: false };
    assert.deepEqual(tabButtonModel(anniversary, 'anniversary'), {
      className: 'hd-tab on', selected: true, profile: 'anniversary', title: 'Anniversary (TBC)', text: 'Anniversary (TBC)',
    });
    assert.deepEqual(tabButtonModel(era, 'anniversary'), {
      className: 'hd-tab hd-tab-add', selected: false, profile: 'classic_era', title: 'Set up Classic Era', text: '+ Classic Era',
    });
    assert.equal(tabButtonModel({ ...era, configured: true }, 'classic_era').className, 'hd-tab on');
  });

  describe('the strip is drawn again when the tabs or the selection change, only then', () => {
    const tab = { id: 'anniversary', label: 'A', configured: true };
    const era = { id: 'classic_era', label: 'Classic Era', configured: false };
    const drawn = { tabs: [tab, era], selected: 'anniversary' };
    const cases = [
      ['equal copies', { tabs: [{ ...tab }, { ...era }], selected: 'anniversary' }, true],
      ['another selection', { tabs: [tab, era], selected: 'classic_era' }, false],
      ['a tab set up since', { tabs: [tab, { ...era, configured: true }], selected: 'anniversary' }, false],
      ['a tab renamed', { tabs: [tab, { ...era, label: 'Era' }], selected: 'anniversary' }, false],
      ['another id', { tabs: [tab, { ...era, id: 'classic_hc' }], selected: 'anniversary' }, false],
      ['a tab fewer', { tabs: [tab], selected: 'anniversary' }, false],
      ['a tab more', { tabs: [tab, era, { ...era, id: 'x' }], selected: 'anniversary' }, false],
      ['the same tabs in another order', { tabs: [era, tab], selected: 'anniversary' }, false],
      ['nothing drawn yet', null, false],
    ];
    for (const [name, strip, same] of cases) {
      test(name, () => {
        assert.equal(sameTabStrip(strip, drawn), same);
        assert.equal(sameTabStrip(drawn, strip), same);
      });
    }
    test('nothing drawn and nothing to compare', () => assert.equal(sameTabStrip(null, null), true));
  });
});
