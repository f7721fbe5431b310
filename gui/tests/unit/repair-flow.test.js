import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  RESTART_FAILED, isMinimalRepair, restartCaptureViaStopStart, runMinimalRepair,
} from '../../src/lib/flows/re-pair/repair-flow.js';
import { PAIRING_FAILED } from '../../src/lib/wizard/wizard-texts.js';
import { hasDetectedInstall, needsWrongTabConfirm } from '../../src/lib/model/pairing-guard.js';

const SV = 'C:\\WoW\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua';
const ERA = 'C:\\WoW\\_classic_era_\\WTF\\Account\\MAIN\\SavedVariables\\QuorvaneEra.lua';

describe('isMinimalRepair', () => {
  const paired = { paired: true, savedVariablesPath: SV };
  const cases = [
    ['paired install with a WoW path', 'pair', { minimal: true }, paired, true],
    ['explicit default profile', 'pair', { minimal: true, profile: 'anniversary' }, paired, true],
    ['not minimal', 'pair', {}, paired, false],
    ['another step', 'detect-wow', { minimal: true }, paired, false],
    ['not paired: the full wizard', 'pair', { minimal: true }, { savedVariablesPath: SV }, false],
    ['paired without a WoW path', 'pair', { minimal: true }, { paired: true }, false],
    ['no configuration', 'pair', { minimal: true }, null, false],
    ['Classic Era with a path, never paired', 'pair', { minimal: true, profile: 'classic_era' },
      { profiles: { classic_era: { savedVariablesPath: ERA, paired: false } } }, true],
    ['Classic Era without an entry', 'pair', { minimal: true, profile: 'classic_era' }, paired, false],
    ['Classic Era entry with an empty path', 'pair', { minimal: true, profile: 'classic_era' },
      { profiles: { classic_era: { savedVariablesPath: '' } } }, false],
    ['an unpaired default profile does not stop a Classic Era link', 'pair', { minimal: true, profile: 'classic_era' },
      { profiles: { classic_era: { savedVariablesPath: ERA } } }, true],
  ];
  for (const [name, step, opts, config, expected] of cases) {
    test(name, () => assert.equal(isMinimalRepair(step, opts, config), expected));
  }
});

describe('restartCaptureViaStopStart', () => {
  function recorder({ stopError = null, startError = null } = {}) {
    const calls = [];
    return {
      calls,
      stopCapture: async () => { calls.push('stop'); if (stopError) throw stopError; },
      startCapture: async () => { calls.push('start'); if (startError) throw startError; },
    };
  }

  test('stops, then starts', async () => {
    const r = recorder();
    assert.deepEqual(await restartCaptureViaStopStart(r), { ok: true });
    assert.deepEqual(r.calls, ['stop', 'start']);
  });

  test('a failed stop never starts, and says why', async () => {
    const r = recorder({ stopError: 'taskkill failed: access denied' });
    assert.deepEqual(await restartCaptureViaStopStart(r), { ok: false, error: 'taskkill failed: access denied' });
    assert.deepEqual(r.calls, ['stop']);
  });

  test('a failed start is reported with its message', async () => {
    const r = recorder({ startError: new Error('failed to launch daemon: program not found') });
    assert.deepEqual(await restartCaptureViaStopStart(r),
      { ok: false, error: 'failed to launch daemon: program not found' });
  });
});

describe('runMinimalRepair', () => {
  function deps({ pair, restart, nudge } = {}) {
    const log = [];
    const d = {
      log,
      drawPairPanel: () => log.push('panel'),
      pair: pair ?? (async () => ({ ok: true })),
      showSuccess: async () => { log.push('success'); },
      goHome: () => log.push('home'),
      onPairFailed: (text) => log.push(`pair-failed:${text}`),
      onRestartFailed: (text) => log.push(`restart-failed:${text}`),
    };
    if (restart) d.restartCapture = async () => { log.push('restart'); return restart(); };
    if (nudge) d.nudgeCapture = async () => { log.push('nudge'); return nudge(); };
    return d;
  }

  test('default profile: panel, pairing, success, nudge, home', async () => {
    const d = deps({ nudge: () => null });
    assert.deepEqual(await runMinimalRepair(d), { ok: true, restarted: true });
    assert.deepEqual(d.log, ['panel', 'success', 'nudge', 'home']);
  });

  test('a failed nudge is ignored', async () => {
    const d = deps({ nudge: () => { throw 'start failed'; } });
    assert.deepEqual(await runMinimalRepair(d), { ok: true, restarted: true });
    assert.deepEqual(d.log, ['panel', 'success', 'nudge', 'home']);
  });

  test('another profile: the restart runs before going home', async () => {
    const d = deps({ restart: () => ({ ok: true }) });
    assert.deepEqual(await runMinimalRepair(d), { ok: true, restarted: true });
    assert.deepEqual(d.log, ['panel', 'success', 'restart', 'home']);
  });

  const pairFailures = [
    ['status wins', { ok: false, status: 'The code was declined.', error: 'access_denied' }, 'The code was declined.'],
    ['then error', { ok: false, error: 'access_denied' }, 'access_denied'],
    ['then the default', { ok: false }, PAIRING_FAILED],
    ['no result at all', undefined, PAIRING_FAILED],
    ['a result without ok', { event: 'paired' }, PAIRING_FAILED],
  ];
  for (const [name, result, text] of pairFailures) {
    test(`pairing failure (${name}): the panel holds, nothing else runs`, async () => {
      const d = deps({ pair: async () => result, restart: () => ({ ok: true }) });
      assert.deepEqual(await runMinimalRepair(d), { ok: false, restarted: false });
      assert.deepEqual(d.log, ['panel', `pair-failed:${text}`]);
    });
  }

  test('a rejected pairing becomes a failure with its message', async () => {
    const d = deps({ pair: async () => { throw new Error("the shell's event facility is unavailable"); } });
    await runMinimalRepair(d);
    assert.deepEqual(d.log, ['panel', "pair-failed:the shell's event facility is unavailable"]);
  });

  const restartFailures = [
    ['its error', () => ({ ok: false, error: 'taskkill failed' }), 'taskkill failed'],
    ['no error text', () => ({ ok: false }), RESTART_FAILED],
    ['ok not exactly true', () => ({ ok: 'yes' }), RESTART_FAILED],
    ['a rejection', () => { throw 'stop_capture: denied'; }, 'stop_capture: denied'],
  ];
  for (const [name, restart, text] of restartFailures) {
    test(`restart failure (${name}): the card, and no way home`, async () => {
      const d = deps({ restart });
      assert.deepEqual(await runMinimalRepair(d), { ok: true, restarted: false });
      assert.deepEqual(d.log, ['panel', 'success', 'restart', `restart-failed:${text}`]);
    });
  }
});

describe('the wrong-game test', () => {
  const anniv = (a) => `D:\\Games\\WoW\\_anniversary_\\WTF\\Account\\${a}\\SavedVariables\\Quorvane.lua`;
  const classic = (a) => `D:\\Games\\WoW\\_classic_\\WTF\\Account\\${a}\\SavedVariables\\Quorvane.lua`;
  const cases = [
    ['entries under _anniversary_', { entries: [{ path: classic('X') }, { path: anniv('A') }] }, undefined, true],
    ['an empty entries list wins over candidates', { entries: [], candidates: [anniv('A')] }, 'anniversary', false],
    ['entries outside _anniversary_ only', { entries: [{ path: classic('X') }] }, null, false],
    ['no entries: candidates', { candidates: [anniv('A')] }, undefined, true],
    ['no entries: fresh paths', { fresh: [anniv('A')] }, undefined, true],
    ['a folder merely named like it', { candidates: ['D:\\_anniversary_x\\WTF\\Account\\A\\SavedVariables\\Quorvane.lua'] }, undefined, false],
    ['a missing answer (the daemon failed)', null, undefined, false],
    ['Classic Era: an era primary', { era: [{ primary: ERA }] }, 'classic_era', true],
    ['Classic Era: anniversary accounts do not count', { entries: [{ path: anniv('A') }], era: [] }, 'classic_era', false],
    ['Classic Era: an era entry outside _classic_era_', { era: [{ primary: anniv('A') }] }, 'classic_era', false],
    ['Classic Era: a primary that is not text', { era: [{ primary: 7 }, 'junk'] }, 'classic_era', false],
  ];
  for (const [name, detect, profile, expected] of cases) {
    test(name, () => {
      assert.equal(hasDetectedInstall(detect, profile), expected);
      assert.equal(needsWrongTabConfirm(detect, profile), !expected);
    });
  }
});
