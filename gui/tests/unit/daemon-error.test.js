import { test } from 'node:test';
import assert from 'node:assert/strict';

import { UNTOLD_ERROR, describeDaemonError } from '../../src/lib/model/daemon-error.js';

test('a daemon error in the member\'s words, its own text kept as the details', () => {
  const UNREACHABLE = 'Can’t reach the guild server right now. The companion keeps trying; check your internet connection.';
  const UNLINKED = 'The guild no longer accepts this companion’s link. Link it again to go on syncing.';
  const cases = [
    ['guild server unreachable', 'unreachable', UNREACHABLE],
    ['  request timed out after 30s ', 'unreachable', UNREACHABLE],
    ['connection refused (os error 111)', 'unreachable', UNREACHABLE],
    ['not paired', 'unlinked', UNLINKED],
    ['Server said 401: the key was revoked', 'unlinked', UNLINKED],
    ['token expired', 'unlinked', UNLINKED],
    ['no_db', 'no-data', 'The add-on hasn’t saved any game data here yet. Log into WoW with the add-on enabled.'],
    ['SavedVariables file is locked', 'game-files', 'The companion can’t read the add-on’s game data. Check the game folder in Settings.'],
    ['upload refused', 'other', UNTOLD_ERROR],
  ];
  for (const [text, kind, sentence] of cases) {
    assert.deepEqual(describeDaemonError(text), { kind, sentence, details: text.trim() }, text);
  }
});

test('an error without a text of its own has no details', () => {
  for (const value of [undefined, null, '', '   ', 42, { code: 1 }, UNTOLD_ERROR]) {
    assert.deepEqual(describeDaemonError(value), { kind: 'other', sentence: UNTOLD_ERROR, details: null }, String(value));
  }
});
