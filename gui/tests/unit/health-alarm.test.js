import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createHealthAlarm } from '../../src/lib/model/health-alarm.js';
import { createEscalationSignal } from '../../src/lib/model/escalation-signal.js';
import { createToastGate } from '../../src/lib/model/toast-gate.js';

const S = 1000;
const MIN = 60 * S;
const NONE = { recover: false, popup: false };
const RECOVER = { recover: true, popup: false };
const POPUP = { recover: false, popup: true };

/** Runs steps [atMs, input, expected action] against one alarm mounted at 0. */
function runTimeline(steps, params = {}) {
  const alarm = createHealthAlarm({ bootMs: 0, ...params });
  steps.forEach(([atMs, input, expected], index) => {
    assert.deepEqual(alarm.step(input, atMs), expected, `step ${index} at ${atMs} ms`);
  });
}

const paired = (tone, extra = {}) => ({ tone, paired: true, ...extra });

describe('health alarm', () => {
  const timelines = [
    {
      name: 'boot grace starts no episode; sustain counts from the first poll after it',
      steps: [
        [0, paired('err'), NONE],
        [89 * S, paired('err'), NONE],
        [90 * S, paired('err'), NONE], // exactly at the end of the grace: the episode begins
        [269 * S, paired('err'), NONE],
        [270 * S, paired('err'), RECOVER], // exactly the sustain after the start
        [329 * S, paired('err'), NONE],
        [330 * S, paired('err'), POPUP], // exactly the recover grace after the restart
        [335 * S, paired('err'), NONE],
        [900 * S, paired('err'), NONE],
      ],
    },
    {
      name: 'an ok tone resets everything, including popped',
      steps: [
        [100 * S, paired('warn'), NONE],
        [280 * S, paired('warn'), RECOVER],
        [340 * S, paired('warn'), POPUP],
        [345 * S, paired('ok'), NONE],
        [350 * S, paired('warn'), NONE],
        [530 * S, paired('warn'), RECOVER],
        [535 * S, paired('warn', { recoveryThrew: true }), POPUP],
      ],
    },
    {
      name: 'an ok blip mid-episode restarts the sustain',
      steps: [
        [100 * S, paired('err'), NONE],
        [270 * S, paired('ok'), NONE],
        [275 * S, paired('err'), NONE],
        [280 * S, paired('err'), NONE],
        [455 * S, paired('err'), RECOVER],
      ],
    },
    {
      name: 'unpaired: popup on the first sustained step, never recover',
      steps: [
        [100 * S, { tone: 'err' }, NONE],
        [280 * S, { tone: 'err', lastError: 'x' }, POPUP],
        [400 * S, { tone: 'err' }, NONE],
      ],
    },
    {
      name: 'a bare tone string is unpaired without corroboration',
      steps: [
        [100 * S, 'idle', NONE],
        [280 * S, 'idle', POPUP],
      ],
    },
    {
      name: 'corroboration present when the sustain trips: recover first, popup next',
      steps: [
        [100 * S, paired('err', { lastError: 'down' }), NONE],
        [280 * S, paired('err', { lastError: 'down' }), RECOVER],
        [285 * S, paired('err', { lastError: 'down' }), POPUP],
      ],
    },
    {
      name: 'a rejected restart escalates on the next non-ok step',
      steps: [
        [100 * S, paired('warn'), NONE],
        [280 * S, paired('warn'), RECOVER],
        [285 * S, paired('warn', { recoveryThrew: true }), POPUP],
      ],
    },
    {
      name: 'custom parameters',
      params: { graceMs: 0, sustainMs: 10 * S, recoverGraceMs: 5 * S },
      steps: [
        [0, paired('err'), NONE],
        [10 * S, paired('err'), RECOVER],
        [14 * S, paired('err'), NONE],
        [15 * S, paired('err'), POPUP],
      ],
    },
    {
      name: 'a missing input counts as not ok',
      steps: [
        [100 * S, undefined, NONE],
        [280 * S, null, POPUP],
      ],
    },
  ];
  for (const { name, steps, params } of timelines) {
    test(name, () => runTimeline(steps, params));
  }

  test('the clock defaults to the injected now', () => {
    let nowMs = 5000;
    const alarm = createHealthAlarm({ now: () => nowMs, graceMs: 0, sustainMs: 0 });
    nowMs = 6000;
    assert.deepEqual(alarm.step('err'), POPUP);
  });
});

describe('escalation signal', () => {
  test('tray flips are reported once; the first ok step reports no change', () => {
    const signal = createEscalationSignal();
    const steps = [
      [{ dotTone: 'ok' }, { trayAttention: false, trayChanged: false, toast: false }],
      [{ dotTone: 'idle' }, { trayAttention: true, trayChanged: true, toast: false }],
      [{ dotTone: 'warn' }, { trayAttention: true, trayChanged: false, toast: false }],
      [{ dotTone: 'err' }, { trayAttention: true, trayChanged: false, toast: false }],
      [{ dotTone: 'ok' }, { trayAttention: false, trayChanged: true, toast: false }],
      [{}, { trayAttention: true, trayChanged: true, toast: false }],
    ];
    steps.forEach(([input, output], index) => assert.deepEqual(signal.step(input, index * 5 * S), output, `step ${index}`));
  });

  test('the first non-ok step reports a change to attention', () => {
    assert.deepEqual(createEscalationSignal().step({ dotTone: 'err' }, 0), { trayAttention: true, trayChanged: true, toast: false });
  });

  test('notifications ride the popup and respect the cooldown', () => {
    const signal = createEscalationSignal();
    const toasts = [
      [0, false, false],
      [1 * MIN, true, true],
      [11 * MIN, true, false], // 10 minutes after the fired one
      [15 * MIN, false, false], // no popup: the gate is not consulted
      [16 * MIN, true, true], // 15 minutes after the fired one
      [17 * MIN, true, false],
    ];
    for (const [atMs, popup, toast] of toasts) {
      assert.equal(signal.step({ dotTone: 'err', popup }, atMs).toast, toast, `at ${atMs / MIN} min`);
    }
  });
});

describe('toast gate', () => {
  const cases = [
    ['fires first time, then cools down', 900000, [[0, true], [899999, false], [900000, true], [900001, false]]],
    ['refused attempts do not restart the cooldown', 1000, [[0, true], [500, false], [999, false], [1000, true]]],
    ['a zero cooldown always fires', 0, [[0, true], [0, true]]],
  ];
  for (const [name, cooldownMs, checks] of cases) {
    test(name, () => {
      const gate = createToastGate({ cooldownMs });
      for (const [atMs, fires] of checks) assert.equal(gate.shouldFire(atMs), fires, `at ${atMs}`);
    });
  }

  test('default cooldown is 15 minutes on the injected clock', () => {
    let nowMs = 0;
    const gate = createToastGate({ now: () => nowMs });
    assert.equal(gate.shouldFire(), true);
    nowMs = 15 * MIN - 1;
    assert.equal(gate.shouldFire(), false);
    nowMs = 15 * MIN;
    assert.equal(gate.shouldFire(), true);
  });
});
