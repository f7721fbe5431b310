import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createStatusReads } from '../../src/lib/views/status/status-reads.js';

/** The feed over a scripted read and window; `drawn` holds each read drawn, by its status. */
function readsWith({ hidden = false } = {}) {
  const window = { hidden };
  const pending = [];
  const drawn = [];
  const reads = createStatusReads({
    latestRead: () => new Promise((resolve) => pending.push(resolve)),
    pageHidden: () => window.hidden,
    draw: () => drawn.push(reads.latest().status?.name ?? null),
  });
  return { reads, window, drawn, pending };
}

const read = (name) => ({ status: { name }, config: { of: name } });

describe('the Status view\'s reads', () => {
  test('the opening read is drawn, with its config', async () => {
    const { reads, drawn, pending } = readsWith();
    const opening = reads.refresh();
    pending.shift()(read('open'));
    await opening;
    assert.deepEqual(drawn, ['open']);
    assert.deepEqual(reads.latest(), read('open'));
  });

  test('an opening read that finishes after a poll\'s is stale, and never drawn over it', async () => {
    const { reads, drawn, pending } = readsWith();
    const opening = reads.refresh();
    reads.onPoll({ name: 'poll' }, { of: 'poll' });
    pending.shift()(read('open'));
    await opening;
    assert.deepEqual(drawn, ['poll']);
    assert.deepEqual(reads.latest(), read('poll'));
  });

  test('of two refreshes the newer wins, whichever finishes first', async () => {
    const { reads, drawn, pending } = readsWith();
    const first = reads.refresh();
    const second = reads.refresh();
    pending[1](read('second'));
    await second;
    pending[0](read('first'));
    await first;
    assert.deepEqual(drawn, ['second']);
  });

  test('a poll that read nothing is drawn as nulls', () => {
    const { reads, drawn } = readsWith();
    reads.onPoll(undefined, undefined);
    assert.deepEqual(drawn, [null]);
    assert.deepEqual(reads.latest(), { status: null, config: null });
  });

  test('hidden: reads are kept, and the last is drawn once when the window shows', () => {
    const { reads, window, drawn } = readsWith({ hidden: true });
    reads.onPoll({ name: 'a' }, null);
    reads.onPoll({ name: 'b' }, null);
    reads.onUpdate();
    assert.deepEqual(drawn, []);
    window.hidden = false;
    reads.onShown();
    reads.onShown();
    assert.deepEqual(drawn, ['b']);
  });

  test('an update state change draws only after a first read', () => {
    const { reads, drawn } = readsWith();
    reads.onUpdate();
    assert.deepEqual(drawn, []);
    reads.onPoll({ name: 'a' }, null);
    reads.onUpdate();
    assert.deepEqual(drawn, ['a', 'a']);
  });

  test('after stop nothing is drawn: polls, refreshes, updates or showing', async () => {
    const { reads, window, drawn, pending } = readsWith();
    const opening = reads.refresh();
    reads.onPoll({ name: 'a' }, null);
    window.hidden = true;
    reads.onPoll({ name: 'b' }, null);
    reads.stop();
    pending.shift()(read('late'));
    await opening;
    reads.onPoll({ name: 'c' }, null);
    await reads.refresh();
    window.hidden = false;
    reads.onUpdate();
    reads.onShown();
    assert.deepEqual(drawn, ['a']);
    assert.equal(pending.length, 0, 'a stopped view reads nothing more');
  });
});
