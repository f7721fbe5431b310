import { beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createManifestCache, fetchLatestManifest } from '../../src/lib/updates/update-manifest.js';

/** A reader that answers the given bodies (or throws the given errors) in turn, counting reads. */
function scriptedReader(...answers) {
  const reader = async () => {
    reader.reads += 1;
    const answer = answers[Math.min(reader.reads, answers.length) - 1];
    if (answer instanceof Error || (answer && answer.throws !== undefined)) throw answer.throws ?? answer;
    return answer;
  };
  reader.reads = 0;
  return reader;
}

let clockMs;
const now = () => clockMs;
// The page keeps one cache for its life; each test starts with an empty one.
let cache;
const fetchManifest = (opts) => fetchLatestManifest({ cache, ...opts });

beforeEach(() => {
  cache = createManifestCache();
  clockMs = 1_000_000;
});

describe('the manifest cache', () => {
  test('unforced reads within 5 minutes share one request; at 5 minutes a new one; forced always reads', async () => {
    const reader = scriptedReader('{"version":"0.2.70","notes":"Faster","pub_date":"2026-08-12T10:00:00Z"}');
    const first = await fetchManifest({ readManifest: reader, now });
    assert.deepEqual(first, { version: '0.2.70', notes: 'Faster', date: '2026-08-12T10:00:00Z' });
    clockMs += 299_000;
    assert.deepEqual(await fetchManifest({ readManifest: reader, now }), first);
    assert.equal(reader.reads, 1);
    clockMs += 1_000; // exactly 5 minutes after the stored read
    await fetchManifest({ readManifest: reader, now });
    assert.equal(reader.reads, 2);
    await fetchManifest({ force: true, readManifest: reader, now });
    assert.equal(reader.reads, 3, 'a forced call reads even with a fresh entry');
  });

  test('a forced read stores its result for the next unforced call', async () => {
    const reader = scriptedReader('{"version":"0.2.70"}', '{"version":"0.2.71"}');
    await fetchManifest({ readManifest: reader, now });
    await fetchManifest({ force: true, readManifest: reader, now });
    assert.equal((await fetchManifest({ readManifest: reader, now })).version, '0.2.71');
    assert.equal(reader.reads, 2);
  });

  test('a failed read keeps the previous entry and the next call tries again', async () => {
    const reader = scriptedReader('{"version":"0.2.70"}', { throws: 'manifest fetch failed (503)' }, '{"version":"0.2.71"}');
    await fetchManifest({ readManifest: reader, now });
    assert.deepEqual(await fetchManifest({ force: true, readManifest: reader, now }),
      { version: null, error: 'manifest fetch failed (503)' });
    assert.equal((await fetchManifest({ readManifest: reader, now })).version, '0.2.70', 'still cached');
    clockMs += 300_000;
    assert.equal((await fetchManifest({ readManifest: reader, now })).version, '0.2.71');
  });

  test('pub_date wins over date; with neither the date is empty; a parsed object is used as it is', async () => {
    const bodies = [
      [{ version: '1.0.0', pub_date: '2026-08-12', date: '2026-01-01' }, '2026-08-12'],
      [{ version: '1.0.0', date: '2026-01-01' }, '2026-01-01'],
      [{ version: '1.0.0' }, ''],
    ];
    for (const [body, date] of bodies) {
      cache = createManifestCache();
      assert.deepEqual(await fetchManifest({ readManifest: async () => body, now }), { version: '1.0.0', notes: '', date });
    }
  });
});

describe('bad manifests and failed reads', () => {
  const cases = [
    ['not JSON', async () => '<html>502 Bad Gateway</html>', /^manifest parse failed: .+/],
    ['an empty body', async () => '', /^manifest parse failed: .+/],
    ['no version', async () => '{"notes":"x"}', /^manifest missing version$/],
    ['an empty version', async () => '{"version":""}', /^manifest missing version$/],
    ['a numeric version', async () => '{"version":70}', /^manifest missing version$/],
    ['a JSON list', async () => '[{"version":"1.0.0"}]', /^manifest missing version$/],
    ['null', async () => 'null', /^manifest missing version$/],
    ['a rejected host command', async () => { throw 'manifest request failed: Could not resolve host'; },
      /^manifest request failed: Could not resolve host$/],
    ['a thrown Error', async () => { throw new Error('socket hang up'); }, /^socket hang up$/],
  ];
  for (const [name, readManifest, error] of cases) {
    test(`${name}: an error result, nothing cached`, async () => {
      const result = await fetchManifest({ readManifest, now });
      assert.equal(result.version, null);
      assert.match(result.error, error);
      const good = scriptedReader('{"version":"0.2.70"}');
      await fetchManifest({ readManifest: good, now });
      assert.equal(good.reads, 1, 'the failure was not cached');
    });
  }

  test('no reader at all', async () => {
    assert.deepEqual(await fetchManifest({ readManifest: null, now }), { version: null, error: 'manifest reader unavailable' });
  });

  test('the default reader without the shell says so instead of throwing', async () => {
    const result = await fetchManifest({ now });
    assert.deepEqual(result, { version: null, error: "the shell's global API is unavailable" });
  });
});
