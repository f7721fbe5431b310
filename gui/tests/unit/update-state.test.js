import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { firstKnownVersion, unsupportedUpdateState } from '../../src/lib/update-state.js';

describe('update check pieces', () => {
  test('the installed version is the first one known, else "dev"', () => {
    assert.equal(firstKnownVersion(undefined, '', '  ', '1.4.2', '0.2.69'), '1.4.2');
    assert.equal(firstKnownVersion(null, 7, undefined), 'dev');
  });

  test('a shell without an updater', () => {
    assert.deepEqual(unsupportedUpdateState({ installed: '1.4.2', isDev: true }), {
      kind: 'unsupported', installed: '1.4.2', isDev: true, title: 'Updates aren’t available in this build',
      subtitle: 'This copy was built without the updater.', primaryLabel: null, notes: '', date: '',
    });
  });
});
