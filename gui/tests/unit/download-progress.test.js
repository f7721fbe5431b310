import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  createDownloadProgressTracker, createRateSmoother, formatMB, formatRate, percentOf,
} from '../../src/lib/updates/download-progress.js';
import { createManualClock } from '../support/manual-clock.js';

const MB = 1048576;
const SIZE_26MB = 27262976;

describe('formats', () => {
  test('megabytes', () => {
    const cases = [[SIZE_26MB, '26.0 MB'], [0, '0.0 MB'], [12.34 * MB, '12.3 MB'], [-1, '0.0 MB'],
      [Number.NaN, '0.0 MB'], [Number.POSITIVE_INFINITY, '0.0 MB'], ['5', '0.0 MB'], [undefined, '0.0 MB']];
    for (const [bytes, text] of cases) assert.equal(formatMB(bytes), text, String(bytes));
  });

  test('percent: rounded down, clamped, none without a total', () => {
    const cases = [[SIZE_26MB / 2, SIZE_26MB, 50], [999, 1000, 99], [1200, 1000, 100], [-5, 1000, 0],
      [Number.NaN, 1000, 0], [10, 0, null], [10, -1, null], [10, undefined, null], [10, Number.NaN, null]];
    for (const [loaded, total, pct] of cases) assert.equal(percentOf(loaded, total), pct, `${loaded}/${total}`);
  });

  test('rate: one decimal, never a moving download shown as 0.0, empty without a rate', () => {
    const cases = [[4.3 * MB, '4.3 MB/s'], [0.05 * MB, '0.1 MB/s'], [0.049 * MB, '< 0.1 MB/s'], [40 * 1024, '< 0.1 MB/s'],
      [1, '< 0.1 MB/s'], [0, ''], [-1, ''], [Number.NaN, ''], [Number.POSITIVE_INFINITY, '']];
    for (const [rate, text] of cases) assert.equal(formatRate(rate), text, String(rate));
  });
});

describe('the rate smoother', () => {
  test('the first sample starts the clock, the second seeds, later ones blend at 0.35', () => {
    const clock = createManualClock(5000);
    const smoother = createRateSmoother({ now: clock.now });
    assert.equal(smoother.sample(MB), 0);
    clock.advance(500);
    assert.equal(smoother.sample(MB), 2 * MB, 'seeded fully, not blended with 0');
    clock.advance(1000);
    assert.equal(smoother.sample(4 * MB), 0.35 * 4 * MB + 0.65 * 2 * MB);
    assert.equal(smoother.rate(), 0.35 * 4 * MB + 0.65 * 2 * MB);
  });

  test('no elapsed time or no bytes changes nothing, but still moves the sample time', () => {
    const clock = createManualClock(0);
    const smoother = createRateSmoother({ now: clock.now });
    smoother.sample(MB);
    assert.equal(smoother.sample(MB), 0, 'same instant: no rate');
    clock.advance(1000);
    assert.equal(smoother.sample(0), 0);
    clock.advance(1000);
    assert.equal(smoother.sample(MB), MB, 'measured from the last sample, one second ago');
  });
});

describe('the download tracker', () => {
  test('a 26 MB download: 50% at half, 100% and the total after Finished, a rate from the second chunk', () => {
    const clock = createManualClock(0);
    const tracker = createDownloadProgressTracker({ now: clock.now });
    assert.deepEqual(tracker.onEvent({ event: 'Started', data: { contentLength: SIZE_26MB } }),
      { indeterminate: false, pct: 0, loadedText: '0.0 MB', totalText: '26.0 MB', rateText: '', done: false });
    const first = tracker.onEvent({ event: 'Progress', data: { chunkLength: SIZE_26MB / 4 } });
    assert.equal(first.rateText, '', 'the first chunk has no rate');
    clock.advance(1000);
    const half = tracker.onEvent({ event: 'Progress', data: { chunkLength: SIZE_26MB / 4 } });
    assert.deepEqual(half, { indeterminate: false, pct: 50, loadedText: '13.0 MB', totalText: '26.0 MB', rateText: '6.5 MB/s', done: false });
    clock.advance(1000);
    // The last chunk arrives short of the total: Finished still reads 100%.
    assert.equal(tracker.onEvent({ event: 'Progress', data: { chunkLength: SIZE_26MB / 2 - 1000 } }).pct, 99);
    assert.deepEqual(tracker.onEvent({ event: 'Finished' }),
      { indeterminate: false, pct: 100, loadedText: '26.0 MB', totalText: '26.0 MB', rateText: '8.8 MB/s', done: true });
    assert.deepEqual(tracker.state(), tracker.onEvent({ event: 'Restarting' }), 'an unknown event changes nothing');
  });

  test('no contentLength: indeterminate, megabytes received, no percent', () => {
    for (const data of [{}, { contentLength: 0 }, { contentLength: -3 }, { contentLength: '1000' }, undefined]) {
      const tracker = createDownloadProgressTracker({ now: () => 0 });
      tracker.onEvent({ event: 'Started', data });
      const state = tracker.onEvent({ event: 'Progress', data: { chunkLength: 3 * MB } });
      assert.deepEqual({ ...state, rateText: undefined },
        { indeterminate: true, pct: null, loadedText: '3.0 MB', totalText: null, rateText: undefined, done: false }, JSON.stringify(data));
      const done = tracker.onEvent({ event: 'Finished' });
      assert.equal(done.loadedText, '3.0 MB', 'Finished keeps the received count without a total');
      assert.equal(done.done, true);
    }
  });

  test('bad and out-of-order events', () => {
    const tracker = createDownloadProgressTracker({ now: () => 0 });
    for (const event of [null, 'Progress', {}, { event: 'Progress' }, { event: 'Progress', data: { chunkLength: -10 } },
      { event: 'Progress', data: { chunkLength: Number.NaN } }, { event: 'Progress', data: null }]) {
      assert.equal(tracker.onEvent(event).loadedText, '0.0 MB', JSON.stringify(event));
    }
    // Progress before Started counts; Started then resets the count.
    tracker.onEvent({ event: 'Progress', data: { chunkLength: MB } });
    assert.equal(tracker.state().loadedText, '1.0 MB');
    assert.equal(tracker.onEvent({ event: 'Started', data: { contentLength: 2 * MB } }).loadedText, '0.0 MB');
    // A chunk that overshoots the total never shows more than 100%.
    assert.equal(tracker.onEvent({ event: 'Progress', data: { chunkLength: 3 * MB } }).pct, 100);
  });
});
