import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createUpdateNow } from '../../src/lib/views/updates/update-now.js';

/**
 * A run over a scripted install: `install(onStage, onProgress)` plays the
 * updater's part. Every draw, toast and render lands in one ordered log.
 */
function updateNowWith(install) {
  const log = [];
  let clock = 0;
  const run = createUpdateNow({
    installUpdate: install,
    toast: (text, tone) => log.push(`toast:${tone}:${text}`),
    render: () => log.push(`render:${run.installing()}`),
    drawStarted: () => log.push('started'),
    drawStage: (key) => log.push(`stage:${key}`),
    drawDownload: (p) => log.push(`download:${p.indeterminate ? p.loadedText : `${p.pct}%`}`),
    drawInstalled: () => log.push('installed'),
    drawFailed: () => log.push('failed'),
    now: () => (clock += 500),
  });
  return { run, log };
}

describe('Update now', () => {
  test('stages and byte progress as the updater reports them, then installed; the run keeps the region', async () => {
    const seen = [];
    const { run, log } = updateNowWith(async (onStage, onProgress) => {
      seen.push(run.installing());
      onProgress({ event: 'Started', data: { contentLength: 4 * 1048576 } });
      onProgress({ event: 'Progress', data: { chunkLength: 1048576 } });
      onStage('installing');
      onStage('restarting');
    });
    await run.run();
    assert.deepEqual(seen, [true]);
    assert.deepEqual(log, ['started', 'stage:downloading', 'download:0%', 'download:25%', 'stage:installing', 'stage:restarting', 'installed']);
    assert.equal(run.installing(), true, 'the restart follows: the region stays the install\'s');
  });

  test('a failure: the region closes, the member\'s sentence in the toast, the view drawn from its state again', async () => {
    const { run, log } = updateNowWith(async () => { throw 'download stalled: no data for 30 s'; });
    await run.run();
    assert.deepEqual(log, [
      'started', 'stage:downloading', 'failed',
      'toast:err:Update failed: The download stopped part way. Check your connection and try again.',
      'render:false',
    ]);
    assert.equal(run.installing(), false);
  });

  test('the details line: the state\'s own error, else the failed run\'s text until a fresh check', async () => {
    const { run } = updateNowWith(async () => { throw '  signature check failed  '; });
    assert.equal(run.details({ kind: 'available' }), '');
    await run.run();
    const cases = [
      [{ kind: 'available' }, 'signature check failed'],
      [{ kind: 'error', details: 'manifest: HTTP 503' }, 'manifest: HTTP 503'],
      [{ kind: 'error', details: '' }, 'signature check failed'],
      [{ kind: 'checking' }, ''],
      [{ kind: 'available' }, '', 'a fresh check cleared it'],
    ];
    for (const [state, text, why] of cases) assert.equal(run.details(state), text, why ?? JSON.stringify(state));
  });

  test('a second run starts over: the earlier failure\'s text is gone while it runs', async () => {
    let fail = true;
    const { run } = updateNowWith(async () => { if (fail) throw 'cut short'; });
    await run.run();
    assert.equal(run.details({ kind: 'available' }), 'cut short');
    fail = false;
    await run.run();
    assert.equal(run.details({ kind: 'available' }), '');
  });
});
