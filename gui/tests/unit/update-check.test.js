// The dashboard's shared update check and visible install over the fake
// shell, its fake updater and a manual clock.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { setupBridge, settleAsync, track } from '../support/bridge-harness.js';
import { createUpdateCheck } from '../../src/lib/updates/update-check.js';
import { PENDING_UPDATE_KEY } from '../../src/lib/updates/update-flow.js';
import { createManifestCache, fetchLatestManifest } from '../../src/lib/updates/update-manifest.js';

const MANIFEST = JSON.stringify({ version: '0.2.70', notes: 'From the manifest', pub_date: '2026-08-12' });
const CURRENT = JSON.stringify({ version: '0.2.69' });

function memoryStorage() {
  const map = new Map();
  return { map, getItem: (k) => map.get(k) ?? null, setItem: (k, v) => map.set(k, v), removeItem: (k) => map.delete(k) };
}

/** An update check over the fake shell; `updater` is the fake updater's script (or false for none). */
function setup({ updater = { offer: null }, dev = false, manifest = MANIFEST, daemonVersion = '0.2.69' } = {}) {
  const setupOptions = {
    handlers: {
      read_status: () => JSON.stringify({ daemonVersion }),
      is_dev_build: () => dev,
      stop_capture: () => null,
      fetch_latest_manifest: () => {
        if (manifest instanceof Error) throw manifest.message;
        return manifest;
      },
    },
  };
  if (updater) setupOptions.updater = updater;
  const { fake, clock, bridge } = setupBridge(setupOptions);
  if (updater) updater.setTimeout = clock.setTimeout;
  const storage = memoryStorage();
  const cache = createManifestCache(); // the page's one cache, new for each set-up
  const pips = [];
  const published = [];
  const check = createUpdateCheck({
    bridge,
    lastDaemonVersion: () => undefined,
    onPublish: (state) => pips.push(state.kind === 'available'),
    getShell: () => fake.shell,
    fetchManifest: (opts) => fetchLatestManifest({
      ...opts, cache, readManifest: () => fake.shell.core.invoke('fetch_latest_manifest'), now: clock.now,
    }),
    storage,
  });
  check.onUpdate((state) => published.push(state.kind));
  const count = (command) => fake.callsTo(command).length;
  return { fake, clock, check, storage, pips, published, count };
}

describe('the shared update check', () => {
  test('an update found: available, with the update\'s notes and date, the pip lit', async () => {
    const { check, pips, published, count } = setup({
      updater: { offer: { version: '0.2.70', body: 'Signed notes', date: '2026-08-13' } },
    });
    const state = await check.check(false);
    assert.deepEqual(published, ['checking', 'available']);
    assert.deepEqual(pips, [false, true]);
    assert.equal(state.kind, 'available');
    assert.equal(state.installed, '0.2.69', 'the status read, since no poll has run yet');
    assert.equal(state.latest, '0.2.70');
    assert.equal(state.notes, 'Signed notes');
    assert.equal(state.date, '2026-08-13');
    assert.equal(count('updater|check'), 1);
    assert.equal(count('fetch_latest_manifest'), 1);
  });

  test('notes and date fall back to the manifest\'s', async () => {
    const { check } = setup({ updater: { offer: { version: '0.2.70' } } });
    const state = await check.check(false);
    assert.equal(state.notes, 'From the manifest');
    assert.equal(state.date, '2026-08-12');
  });

  const SERVER_SENTENCE = 'The update server’s answer couldn’t be used. Try again in a little while.';
  const outcomes = [
    ['nothing to install, manifest read', { offer: null }, CURRENT, { kind: 'up-to-date', latest: '0.2.69' }],
    ['nothing to install, manifest failed: never "up to date"', { offer: null }, new Error('manifest fetch failed (503)'),
      { kind: 'error', subtitle: SERVER_SENTENCE, details: 'manifest fetch failed (503)' }],
    ['nothing to install, manifest without a version', { offer: null }, '{"notes":"x"}',
      { kind: 'error', subtitle: SERVER_SENTENCE, details: 'manifest missing version' }],
    ['the updater throws', { checkError: 'update manifest has no entry for linux-x86_64' }, MANIFEST,
      { kind: 'error', subtitle: SERVER_SENTENCE, details: 'update manifest has no entry for linux-x86_64' }],
  ];
  for (const [name, updater, manifest, expected] of outcomes) {
    test(name, async () => {
      const { check, pips } = setup({ updater, manifest });
      const state = await check.check(false);
      for (const [key, value] of Object.entries(expected)) assert.equal(state[key], value, key);
      assert.deepEqual(pips, [false, false]);
      await assert.rejects(check.install(), (error) => error === 'no update available');
    });
  }

  test('a developer build never asks the updater and never lights the pip', async () => {
    const { check, pips, count } = setup({ dev: true, updater: { offer: { version: '0.2.70' } } });
    const state = await check.check(false);
    assert.equal(state.kind, 'dev');
    assert.equal(state.subtitle, 'Updates aren’t auto-installed here · latest v0.2.70');
    assert.equal(state.notes, 'From the manifest');
    assert.equal(count('updater|check'), 0);
    assert.deepEqual(pips, [false, false]);
    await assert.rejects(check.install(), (error) => error === 'no update available');

    const failed = setup({ dev: true, manifest: new Error('manifest request failed: timeout') });
    assert.equal((await failed.check.check(false)).kind, 'error');
  });

  test('without an updater: unsupported, and the manifest is not read', async () => {
    const { check, count } = setup({ updater: false });
    assert.equal((await check.check(true)).kind, 'unsupported');
    assert.equal(count('fetch_latest_manifest'), 0);
  });

  test('an unforced check during a running one changes nothing; a forced one runs and reads afresh', async () => {
    const { check, count, published } = setup({ updater: { offer: null }, manifest: CURRENT });
    const first = check.check(false);
    const second = check.check(false);
    assert.equal(second, first, 'the running check answers');
    await first;
    assert.equal(count('updater|check'), 1);
    assert.equal(count('fetch_latest_manifest'), 1);
    await check.check(false);
    assert.equal(count('fetch_latest_manifest'), 1, 'served from the 5-minute cache');
    assert.equal(count('updater|check'), 2, 'the updater is asked each time');
    await Promise.all([check.check(false), check.check(true)]);
    assert.equal(count('fetch_latest_manifest'), 2, 'the forced check skipped the cache');
    assert.deepEqual(published.slice(0, 2), ['checking', 'up-to-date']);
  });
});

describe('the visible install', () => {
  test('stages, raw events on the clock, the pending record, capture stopped', async () => {
    const { check, clock, storage, count, fake } = setup({
      updater: { offer: { version: '0.2.70' }, chunks: [400, 600], chunkMs: 100 },
    });
    await check.check(false);
    const stages = [];
    const events = [];
    const run = track(check.install((stage) => stages.push(stage), (event) => events.push(event)));
    await settleAsync();
    assert.deepEqual(stages, ['downloading']);
    assert.equal(storage.map.get(PENDING_UPDATE_KEY), '0.2.70', 'remembered before the download');
    assert.deepEqual(events, [{ event: 'Started', data: { contentLength: 1000 } }]);
    clock.advance(100);
    assert.deepEqual(events.at(-1), { event: 'Progress', data: { chunkLength: 400 } });
    assert.equal(run.done, false, 'the paused clock holds the download');
    clock.advance(200);
    await settleAsync();
    assert.deepEqual(events.map((e) => e.event), ['Started', 'Progress', 'Progress', 'Finished']);
    assert.deepEqual(stages, ['downloading', 'installing', 'restarting']);
    assert.equal(run.done, true);
    assert.equal(run.error, undefined);
    assert.equal(count('stop_capture'), 1);
    assert.deepEqual(fake.callsTo('updater|download_and_install')[0].args, { version: '0.2.70', events: 1 });
  });

  test('a download that fails halfway: rejected with its text, no pending record, capture left running', async () => {
    const { check, clock, storage, count } = setup({
      updater: { offer: { version: '0.2.70' }, chunks: [400, 600], failAfterChunks: 1, downloadError: 'update download was cut short: reset' },
    });
    await check.check(false);
    const stages = [];
    const run = track(check.install((stage) => stages.push(stage), () => {}));
    await settleAsync();
    clock.advance(1000);
    await settleAsync();
    assert.equal(run.error, 'update download was cut short: reset');
    assert.deepEqual(stages, ['downloading']);
    assert.equal(storage.map.size, 0);
    assert.equal(count('stop_capture'), 0);
  });
});
