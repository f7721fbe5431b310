import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  anniversaryCandidates, buildWatchAllSelection, eraCandidates, selectionFromRepairPlan,
} from '../../src/lib/wizard/wow-select.js';

const ann = (install, account) => `C:\\${install}\\_anniversary_\\WTF\\Account\\${account}\\SavedVariables\\Quorvane.lua`;
const era = (account) => `C:\\WoW\\_classic_era_\\WTF\\Account\\${account}\\SavedVariables\\QuorvaneEra.lua`;
const stray = 'C:\\WoW\\_classic_era_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua';

describe('anniversaryCandidates', () => {
  test('entries win, in the daemon order, with their own fresh flag', () => {
    const result = {
      entries: [
        { path: ann('WoW', 'B'), fresh: true },
        { path: stray, fresh: false },
        { path: ann('WoW2', 'A'), fresh: 'yes' },
        { fresh: true },
      ],
      candidates: [ann('WoW', 'Z')],
    };
    assert.deepEqual(anniversaryCandidates(result), [
      { path: ann('WoW', 'B'), fresh: true },
      { path: ann('WoW2', 'A'), fresh: false },
    ]);
  });

  test('a daemon without entries: existing candidates win over fresh paths', () => {
    assert.deepEqual(
      anniversaryCandidates({ candidates: [stray, ann('WoW', 'A')], fresh: [ann('WoW', 'B')] }),
      [{ path: ann('WoW', 'A'), fresh: false }],
    );
  });

  test('a daemon without entries and only stray existing files offers the fresh anniversary paths', () => {
    assert.deepEqual(
      anniversaryCandidates({ candidates: [stray], fresh: [ann('WoW', 'B'), era('B')] }),
      [{ path: ann('WoW', 'B'), fresh: true }],
    );
  });

  for (const result of [null, {}, { entries: 'x', candidates: 5 }, { entries: [] }]) {
    test(`nothing offered from ${JSON.stringify(result)}`, () => assert.deepEqual(anniversaryCandidates(result), []));
  }
});

describe('buildWatchAllSelection', () => {
  const eraList = [
    { primary: era('MAIN'), files: { 'QuorvaneEra.lua': true } },
    { primary: era('ALT'), files: { 'QuorvaneEra.lua': false } },
  ];

  test('both flavours present: anniversary only', () => {
    const selection = buildWatchAllSelection({ entries: [{ path: ann('WoW', 'A'), fresh: false }], era: eraList });
    assert.deepEqual(selection, { flavor: 'anniversary', list: [{ path: ann('WoW', 'A'), fresh: false }] });
  });

  test('a stray _classic_era_ candidate is never offered as anniversary; Classic Era comes from the era list', () => {
    const selection = buildWatchAllSelection({ candidates: [stray], era: eraList });
    assert.deepEqual(selection, {
      flavor: 'classic_era',
      list: [{ path: era('MAIN'), fresh: false }, { path: era('ALT'), fresh: true }],
    });
  });

  test('a stray candidate and no era list: no selection', () => {
    assert.deepEqual(buildWatchAllSelection({ candidates: [stray] }), { flavor: null, list: [] });
  });
});

describe('selectionFromRepairPlan', () => {
  const detail = (profileId, primaryPath, fresh) => ({ profileId, primaryPath, fresh, accountId: 'X', installRoot: 'C:\\WoW' });

  test('anniversary details first', () => {
    const plan = { ok: true, details: [detail('classic_era', era('A'), true), detail('anniversary', ann('WoW', 'A'), 'true')] };
    assert.deepEqual(selectionFromRepairPlan(plan), { flavor: 'anniversary', list: [{ path: ann('WoW', 'A'), fresh: false }] });
  });

  test('Classic Era when no anniversary detail has a path', () => {
    const plan = { details: [detail('anniversary', '', false), detail('classic_era', era('A'), true), detail('retail', '/r', false)] };
    assert.deepEqual(selectionFromRepairPlan(plan), { flavor: 'classic_era', list: [{ path: era('A'), fresh: true }] });
  });

  for (const plan of [null, { ok: false, error: 'no WoW' }, { details: [detail('retail', '/r', false)] }]) {
    test(`no flavour from ${JSON.stringify(plan)}`, () => assert.deepEqual(selectionFromRepairPlan(plan), { flavor: null, list: [] }));
  }
});

describe('eraCandidates', () => {
  test('from the era list only, fresh unless QuorvaneEra.lua exists', () => {
    const result = {
      candidates: [era('STRAY')],
      era: [
        { primary: era('MAIN'), files: { 'QuorvaneEra.lua': true } },
        { primary: '/g/_anniversary_/WTF/Account/B/SavedVariables/QuorvaneEra.lua', files: {} },
        { primary: era('ALT'), files: { 'QuorvaneEra.lua': 'true', 'Quorvane.lua': true } },
        { primary: era('NOFILES') },
        'junk',
      ],
    };
    assert.deepEqual(eraCandidates(result), [
      { path: era('MAIN'), fresh: false },
      { path: era('ALT'), fresh: true },
      { path: era('NOFILES'), fresh: true },
    ]);
  });

  test('a daemon without an era list offers nothing', () => {
    assert.deepEqual(eraCandidates({ candidates: [era('A')] }), []);
    assert.deepEqual(eraCandidates(null), []);
  });
});
