import { test } from 'node:test';
import assert from 'node:assert/strict';

import { removedScreen } from '../../src/lib/model/uninstall-texts.js';

test('the last screen names how to finish on the system it runs on', () => {
  const cases = [
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36', 'To remove the program itself, use “Add or remove programs”.'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 QtWebEngine/6.4.2', 'This copy wasn’t installed, so its program files stay where they are; delete that folder to remove it.'],
    [undefined, 'This copy wasn’t installed, so its program files stay where they are; delete that folder to remove it.'],
  ];
  for (const [agent, finish] of cases) {
    assert.deepEqual(removedScreen(agent), {
      heading: 'Removed',
      lines: ['Syncing has stopped and your capture data is gone.', finish, 'You can close this window.'],
    }, String(agent));
  }
});
