import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { NO_ACCOUNTS_COPY, repairSummaryModel, unpairedProfileIds } from '../../src/lib/flows/game-folder-repair/profile-repair.js';
import {
  NO_ACCOUNTS_PICK_FOLDER, NO_ACCOUNTS_UNDER_FOLDER, REPAIRED_ALL, REPAIRED_LINK_REMAINING, REPAIR_NOT_SAVED,
  createProfileRepairFlow,
} from '../../src/lib/flows/game-folder-repair/profile-repair-flow.js';

describe('repairSummaryModel', () => {
  test('profiles of 3 and 0 accounts', () => {
    const model = repairSummaryModel({ summary: { profiles: {
      anniversary: { displayName: 'Anniversary (TBC)', accountCount: 3 },
      classic_era: { displayName: 'Classic Era', accountCount: 0 },
    } } });
    assert.deepEqual(model.rows, [
      { profileId: 'anniversary', label: 'Anniversary (TBC)', detail: '3 accounts' },
      { profileId: 'classic_era', label: 'Classic Era', detail: '0 accounts' },
    ]);
    assert.equal(model.totalAccounts, 3);
    assert.equal(model.gameCount, 1);
    assert.equal(model.primaryCopy, 'Found 3 accounts across 1 game. Every account will be repaired automatically.');
    assert.equal(model.primaryAction, 'Repair all');
    assert.equal(model.allowsAccountSelection, false);
  });

  test('singulars, top-level profiles, ids as labels, counts given as text', () => {
    const model = repairSummaryModel({ profiles: { season_x: { accountCount: '1' } } });
    assert.deepEqual(model.rows, [{ profileId: 'season_x', label: 'season_x', detail: '1 account' }]);
    assert.equal(model.primaryCopy, 'Found 1 account across 1 game. Every account will be repaired automatically.');
  });

  test('nothing found, or nothing usable', () => {
    for (const input of [null, {}, { summary: 'x' }, { profiles: { a: { accountCount: 0 } } }]) {
      const model = repairSummaryModel(input);
      assert.equal(model.totalAccounts, 0);
      assert.equal(model.primaryCopy, NO_ACCOUNTS_COPY);
    }
  });

  test('technical details: label, account, path; lines without a path dropped', () => {
    const model = repairSummaryModel({
      summary: { profiles: { anniversary: { displayName: 'Anniversary (TBC)', accountCount: 1 } } },
      details: [
        { profileId: 'anniversary', accountId: 'MAIN', primaryPath: 'C:/WoW/_anniversary_/WTF/Account/MAIN/SavedVariables/Quorvane.lua' },
        { profileId: 'classic_era', installRoot: 'C:/WoW' },
        { installRoot: 'D:/WoW' },
        { profileId: 'anniversary', accountId: 'GONE' },
        'junk',
      ],
    });
    assert.deepEqual(model.details, [
      'Anniversary (TBC), account MAIN: C:/WoW/_anniversary_/WTF/Account/MAIN/SavedVariables/Quorvane.lua',
      'classic_era: C:/WoW',
      'Game: D:/WoW',
    ]);
  });
});

describe('unpairedProfileIds', () => {
  test('with accounts (missing counts as some) and not exactly paired, in map order', () => {
    assert.deepEqual(unpairedProfileIds({ profiles: {
      anniversary: { accountCount: 2, paired: true },
      classic_era: { accountCount: 1, paired: false },
      empty: { accountCount: 0 },
      uncounted: { paired: 'true' },
    } }), ['classic_era', 'uncounted']);
    assert.deepEqual(unpairedProfileIds(null), []);
  });
});

/** A repair flow over scripted daemon answers, recording what it did. */
function repairWith({ plans = {}, apply = { ok: true, summary: { profiles: {} } }, picks = [], stopError, startError } = {}) {
  const log = [];
  const states = [];
  const timers = [];
  const flow = createProfileRepairFlow({
    plan: async (root) => {
      log.push(`plan:${root ?? '-'}`);
      const answer = plans[root ?? ''];
      if (answer instanceof Error) throw answer;
      return answer;
    },
    apply: async (root) => { log.push(`apply:${root ?? '-'}`); if (apply instanceof Error) throw apply; return apply; },
    pickFolder: async () => { log.push('pick'); const next = picks.shift(); if (next instanceof Error) throw next; return next ?? null; },
    stopCapture: async () => { log.push('stop'); if (stopError) throw stopError; },
    startCapture: async () => { log.push('start'); if (startError) throw startError; },
    rePair: (profile) => log.push(`rePair:${profile}`),
    toast: (text, tone = 'ok') => log.push(`toast:${tone}:${text}`),
    refresh: () => log.push('refresh'),
    later: (fn, ms) => timers.push({ fn, ms }),
    onState: (s) => states.push(s.step),
  });
  return { flow, log, states, timers };
}

const found = (n) => ({ ok: true, summary: { profiles: { anniversary: { displayName: 'Anniversary (TBC)', accountCount: n } } } });

describe('planning a repair', () => {
  test('accounts found: confirm with the plan', async () => {
    const r = repairWith({ plans: { '': found(2) } });
    const state = await r.flow.planRepair();
    assert.equal(state.step, 'confirm');
    assert.deepEqual(state.plan, found(2));
    assert.equal(state.root, null);
    assert.deepEqual(r.states, ['scanning', 'confirm']);
  });

  test('nothing found without a root: the picker, then a plan under that folder', async () => {
    const r = repairWith({ plans: { '': found(0), 'D:/WoW': found(1) }, picks: ['D:/WoW'] });
    const state = await r.flow.planRepair();
    assert.equal(state.step, 'confirm');
    assert.equal(state.root, 'D:/WoW');
    assert.deepEqual(r.log, ['plan:-', 'pick', 'plan:D:/WoW']);
  });

  test('nothing found and the picker cancelled: the no-accounts error', async () => {
    const r = repairWith({ plans: { '': { ok: false, error: 'WoW folder not found' } }, picks: [null] });
    const state = await r.flow.planRepair();
    assert.deepEqual([state.step, state.error], ['error', NO_ACCOUNTS_PICK_FOLDER]);
  });

  test('a chosen folder with nothing in it: the plan\'s error, else ours', async () => {
    let r = repairWith({ plans: { 'E:/x': { ok: false, error: 'WoW folder not found: E:/x' } }, picks: ['E:/x'] });
    assert.equal((await r.flow.planRepair({ browse: true })).error, 'WoW folder not found: E:/x');
    r = repairWith({ plans: { 'E:/x': found(0) }, picks: ['E:/x'] });
    assert.equal((await r.flow.planRepair({ browse: true })).error, NO_ACCOUNTS_UNDER_FOLDER);
    assert.deepEqual(r.log, ['pick', 'plan:E:/x'], 'a chosen root is never asked for again');
  });

  test('browse cancelled: nothing changes, nothing runs', async () => {
    const r = repairWith({ picks: [null] });
    const state = await r.flow.planRepair({ browse: true });
    assert.equal(state.step, 'idle');
    assert.deepEqual(r.log, ['pick']);
    assert.deepEqual(r.states, []);
  });

  test('a picker that fails counts as cancelled; a failed plan run is the error step', async () => {
    let r = repairWith({ picks: [new Error('channel closed')] });
    assert.equal((await r.flow.planRepair({ browse: true })).step, 'idle');
    r = repairWith({ plans: { '': new Error('failed to launch daemon: program not found') } });
    const state = await r.flow.planRepair();
    assert.deepEqual([state.step, state.error], ['error', 'failed to launch daemon: program not found']);
  });

  test('the remembered root is used again on "Try again"', async () => {
    const r = repairWith({ plans: { 'D:/WoW': found(1) }, picks: ['D:/WoW'] });
    await r.flow.planRepair({ browse: true });
    await r.flow.planRepair();
    assert.deepEqual(r.log, ['pick', 'plan:D:/WoW', 'plan:D:/WoW']);
  });
});

describe('applying a repair', () => {
  async function confirmed(options) {
    const r = repairWith({ plans: { '': found(2) }, ...options });
    await r.flow.planRepair();
    r.log.length = 0;
    r.states.length = 0;
    return r;
  }

  test('everything linked: apply, stop, start, done, toast, refresh 1200 ms later', async () => {
    const r = await confirmed({ apply: { ok: true, summary: { profiles: { anniversary: { accountCount: 2, paired: true } } } } });
    const state = await r.flow.applyRepair();
    assert.equal(state.step, 'done');
    assert.deepEqual(r.states, ['applying', 'verifying', 'done']);
    assert.deepEqual(r.log, ['apply:-', 'stop', 'start', `toast:ok:${REPAIRED_ALL}`]);
    assert.equal(r.timers.length, 1);
    assert.equal(r.timers[0].ms, 1200);
    r.timers[0].fn();
    assert.equal(r.log.at(-1), 'refresh');
  });

  test('a profile left unlinked: pairing, the toast, and a re-pair of the first of them', async () => {
    const r = await confirmed({ apply: { ok: true, summary: { profiles: {
      anniversary: { accountCount: 2, paired: true },
      classic_era: { accountCount: 1, paired: false },
      season: { accountCount: 1, paired: false },
    } } } });
    const state = await r.flow.applyRepair();
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(state.step, 'pairing');
    assert.deepEqual(r.log, ['apply:-', 'stop', 'start', `toast:ok:${REPAIRED_LINK_REMAINING}`, 'rePair:classic_era']);
    assert.equal(r.timers.length, 0);
  });

  test('the default profile unlinked: the re-pair gets no profile', async () => {
    const r = await confirmed({ apply: { ok: true, summary: { profiles: { anniversary: { accountCount: 1, paired: false } } } } });
    await r.flow.applyRepair();
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(r.log.at(-1), 'rePair:undefined');
  });

  test('a failed stop is ignored; a failed start is the error step', async () => {
    let r = await confirmed({ stopError: 'nothing to stop' });
    assert.equal((await r.flow.applyRepair()).step, 'done');
    r = await confirmed({ startError: 'failed to launch daemon: program not found' });
    const state = await r.flow.applyRepair();
    assert.deepEqual([state.step, state.error], ['error', 'failed to launch daemon: program not found']);
  });

  const refusals = [
    ['the daemon\'s error', { ok: false, error: 'config.json is locked' }, 'config.json is locked'],
    ['no error text', { ok: false }, REPAIR_NOT_SAVED],
    ['no JSON at all', null, REPAIR_NOT_SAVED],
    ['a failed run', new Error('daemon exited with status 1'), 'daemon exited with status 1'],
  ];
  for (const [name, apply, text] of refusals) {
    test(`a refused apply (${name}) is the error step; capture is left alone`, async () => {
      const r = await confirmed({ apply });
      const state = await r.flow.applyRepair();
      assert.deepEqual([state.step, state.error], ['error', text]);
      assert.deepEqual(r.log, ['apply:-']);
    });
  }
});
