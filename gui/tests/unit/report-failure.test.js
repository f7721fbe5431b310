// Failures that leave a trace: expected failures (plain texts) pass quietly
// to the caller's fallback, anything else reaches the console with where it
// happened; a subscriber's fault is reported and the others still run.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { failingTo, isExpectedFailure, reportFailure } from '../../src/lib/base/report-failure.js';
import { createSubscriberSet } from '../../src/lib/base/subscriber-set.js';

// Runs `fn` with console.error recorded; answers what was written.
async function consoleErrors(fn) {
  const written = [];
  const original = console.error;
  console.error = (...args) => written.push(args);
  try {
    await fn();
  } finally {
    console.error = original;
  }
  return written;
}

describe('reporting failures', () => {
  test('a plain text is expected; an Error or any other value is a fault', () => {
    const cases = [
      ['failed to launch daemon: program not found', true],
      ['', true],
      [new TypeError('x is not a function'), false],
      [new Error('boom'), false],
      [undefined, false],
      [{ error: 'text' }, false],
    ];
    for (const [reason, expected] of cases) assert.equal(isExpectedFailure(reason), expected, String(reason));
  });

  test('failingTo answers the fallback for every failure and reports only the faults', async () => {
    const fault = new TypeError('bridge.nope is not a function');
    let answers;
    const written = await consoleErrors(async () => {
      answers = [
        await Promise.reject('daemon exited with status 1').catch(failingTo('read config', null)),
        await Promise.reject(fault).catch(failingTo('read config', null)),
        await Promise.reject(fault).catch(failingTo('tray attention')),
      ];
    });
    assert.deepEqual(answers, [null, null, undefined]);
    assert.deepEqual(written, [['[read config]', fault], ['[tray attention]', fault]]);
  });

  test('reportFailure names the place', async () => {
    const error = new RangeError('bad');
    assert.deepEqual(await consoleErrors(() => reportFailure('boot', error)), [['[boot]', error]]);
  });
});

describe('subscriber set', () => {
  test('a subscriber that throws is reported; the others are still called, once each', async () => {
    const set = createSubscriberSet('status poll subscriber');
    const seen = [];
    const fault = new TypeError('cannot read properties of null');
    const first = (value) => seen.push(['first', value]);
    set.add(first);
    set.add(first);
    set.add(() => { throw fault; });
    set.add((value) => seen.push(['last', value]));
    const written = await consoleErrors(() => set.publish(7));
    assert.deepEqual(seen, [['first', 7], ['last', 7]]);
    assert.deepEqual(written, [['[status poll subscriber]', fault]]);
  });
});
