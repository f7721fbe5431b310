import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createSession } from '../../src/lib/model/session.js';

describe('the page session', () => {
  test('nothing remembered: no folder, the default game', () => {
    const session = createSession();
    assert.equal(session.addonsDir(), null);
    assert.equal(session.wizardProfile(), 'anniversary');
  });

  const outcomes = [
    ['a Classic Era find', { addonsDir: '/wow/_classic_era_/Interface/AddOns', profile: 'classic_era' },
      ['/wow/_classic_era_/Interface/AddOns', 'classic_era']],
    ['a path the folder could not be derived from', { addonsDir: null, profile: 'anniversary' }, [null, 'anniversary']],
    ['empty texts count as nothing', { addonsDir: '', profile: '' }, [null, 'anniversary']],
  ];
  for (const [name, outcome, expected] of outcomes) {
    test(name, () => {
      const session = createSession();
      session.rememberFoundWow({ addonsDir: 'C:\\old\\Interface\\AddOns', profile: 'classic_era' });
      session.rememberFoundWow(outcome);
      assert.deepEqual([session.addonsDir(), session.wizardProfile()], expected, 'the last find replaces the earlier one');
    });
  }

  test('two sessions share nothing', () => {
    const one = createSession();
    one.rememberFoundWow({ addonsDir: '/a/Interface/AddOns', profile: 'classic_era' });
    assert.equal(createSession().addonsDir(), null);
  });
});
