import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  FRESH_NOTE, ERA_ONLY_NOTE, accountItemText, selectionNote, skippedAccountsText, stepTexts,
  watchButtonText, watchSummaryText, primaryFailedText,
} from '../../src/lib/wizard/wizard-texts.js';
import { STEPS } from '../../src/lib/wizard/wizard-machine.js';

const ann = (install, account) => `C:\\${install}\\_anniversary_\\WTF\\Account\\${account}\\SavedVariables\\Quorvane.lua`;
const era = (account) => `/home/g/WoW/_classic_era_/WTF/Account/${account}/SavedVariables/QuorvaneEra.lua`;

describe('confirm texts', () => {
  const cases = [
    ['one account', { flavor: 'anniversary', list: [{ path: ann('WoW', 'A'), fresh: false }] },
      'Watching all 1 account across 1 install — Anniversary (TBC).', "We'll watch all 1 account", null],
    ['two accounts in two installs', {
      flavor: 'anniversary',
      list: [{ path: ann('WoW', 'A'), fresh: false }, { path: ann('WoW2', 'A'), fresh: true }],
    }, 'Watching all 2 accounts across 2 installs — Anniversary (TBC).', "We'll watch all 2 accounts", FRESH_NOTE],
    ['two accounts in one install, letter case aside', {
      flavor: 'anniversary',
      list: [{ path: ann('WoW', 'A'), fresh: false }, { path: ann('wow', 'B'), fresh: false }],
    }, 'Watching all 2 accounts across 1 install — Anniversary (TBC).', "We'll watch all 2 accounts", null],
    ['Classic Era only', { flavor: 'classic_era', list: [{ path: era('A'), fresh: false }] },
      'Watching all 1 account across 1 install — Classic Era.', "We'll watch all 1 account", ERA_ONLY_NOTE],
    ['Classic Era with a fresh account', { flavor: 'classic_era', list: [{ path: era('A'), fresh: true }] },
      'Watching all 1 account across 1 install — Classic Era.', "We'll watch all 1 account", `${ERA_ONLY_NOTE} ${FRESH_NOTE}`],
  ];
  for (const [name, selection, summary, button, note] of cases) {
    test(name, () => {
      assert.equal(watchSummaryText(selection), summary);
      assert.equal(watchButtonText(selection), button);
      assert.equal(selectionNote(selection), note);
    });
  }

  test('list items name the flavour and account', () => {
    assert.equal(accountItemText(ann('WoW', 'MAIN')), 'Anniversary (TBC) - Account MAIN');
    assert.equal(accountItemText('/g/_classic_era_/WTF/Config.wtf'), 'Classic Era');
    assert.equal(accountItemText('Quorvane.lua'), 'Quorvane.lua');
  });
});

describe('failure texts', () => {
  test('skipped accounts, one and several; keys or whole paths', () => {
    assert.equal(skippedAccountsText([ann('WoW', 'ALT')]),
      "Couldn't prepare account ALT — skipped; re-run setup later to add it.");
    assert.equal(skippedAccountsText([ann('WoW', 'ALT'), '/odd/Quorvane.lua']),
      "Couldn't prepare account ALT, /odd/Quorvane.lua — skipped; re-run setup later to add them.");
  });

  test('main account', () => {
    assert.equal(primaryFailedText(ann('WoW', 'MAIN')),
      'Couldn\'t prepare your main WoW account folder (Account MAIN). Retry, or use "Browse manually…" to pick your WoW install folder.');
  });

  test('step texts carry the game label', () => {
    const pair = stepTexts('pair', 'Classic Era');
    assert.deepEqual([pair.heading, pair.button], ['Link Classic Era', 'Link Classic Era']);
    assert.match(pair.body, /linked to the guild for Classic Era\.$/);
    assert.match(stepTexts('install-addons', 'Classic Era').body, /addon for Classic Era/);
    assert.throws(() => stepTexts('nope', 'x'), { message: 'unknown step: nope' });
  });

  test('every step tells the member what it does before the button is pressed', () => {
    // A heading and a button alone leave a member guessing what linking or
    // installing will do.
    for (const step of STEPS) {
      const { body } = stepTexts(step, 'Anniversary (TBC)');
      assert.match(body, /^[A-Z].{40,}\.$/, step);
    }
  });
});
