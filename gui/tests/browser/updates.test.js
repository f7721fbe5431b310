// The Updates view in a real browser with the fake shell's fake updater:
// every state's texts, the install's stages with byte progress, size and a
// smoothed rate from download events on a paused clock, a failed download,
// the release notes as text, the "What's new" list, and the one manifest
// request the pip and the view share.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { SIZE_26MB, openUpdates } from './support/updates-page.js';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

const MB = 1048576;
const text = (page, selector) => page.locator(selector).first().textContent();
const isHidden = (page, selector) => page.locator(selector).first().isHidden();
const count = async (app, command) => (await app.callsTo(command)).length;
const buttons = (page) => page.locator('.up-actions button').evaluateAll((nodes) => nodes.map((n) => [n.textContent, n.className]));
const fillScale = (page) => page.locator('.up-bar-fill').evaluate((n) => n.style.transform);
// A rail click, and the view it opens mounted.
const leaveFor = async (page, route) => {
  await page.locator(`.rail-item[data-id="${route}"]`).click();
  await page.waitForSelector(`.pane-body > .view-${route}`);
};
const waitForTitle = (page, title) => page.waitForFunction((t) => document.querySelector('.up-title')?.textContent === t, title);

const OFFER = { version: '0.2.70', body: 'Faster sync.\n<b id="inj">Bold claims</b>', date: '2026-08-12' };

describe('an available update', () => {
  test('hero, notes as text, What\'s new; Update now with stages, byte progress, size and smoothed rate', async () => {
    // 26 MB in four uneven chunks, half a second apart.
    const chunks = [6.5 * MB, 6.5 * MB, 9.75 * MB, 3.25 * MB];
    assert.equal(chunks.reduce((a, b) => a + b), SIZE_26MB);
    const app = await openUpdates(harness, {
      updater: { offer: OFFER, chunks, chunkMs: 500 },
      manifest: { version: '0.2.70', notes: 'Manifest notes' },
    });
    const { page } = app;
    try {
      await waitForTitle(page, 'Update available — v0.2.70');
      assert.equal(await page.locator('.up-hero').getAttribute('class'), 'card up-hero tone-up');
      assert.equal(await page.locator('.up-hero-ic svg').getAttribute('class'), 'ic ic-arrowUp');
      assert.equal(await text(page, '.up-facts'), 'Installed v0.2.69 · Latest v0.2.70');
      assert.deepEqual(await buttons(page), [['Update now', 'primary']]);
      assert.equal(await text(page, '.up-subtitle'), 'Zevovevor restarts automatically when it finishes.');
      assert.equal(await page.locator('.rail-pip').getAttribute('class'), 'rail-pip show');
      assert.equal(await page.locator('.rail-item[data-id="updates"]').getAttribute('aria-label'), 'Updates: update available', 'the pip in words');
      assert.equal(await isHidden(page, '.up-progress'), true);

      assert.equal(await text(page, '.up-notes h3'), 'In this update (v0.2.70) · Aug 12, 2026');
      assert.equal(await text(page, '.up-notes-body'), OFFER.body, 'the update\'s own notes, as text');
      assert.equal(await page.locator('#inj').count(), 0);

      const entries = () => page.locator('.up-entry').evaluateAll((nodes) => nodes.map((n) => [
        n.querySelector('.up-version').textContent, n.querySelector('.up-tag')?.textContent ?? null, n.className]));
      const collapsed = await entries();
      assert.equal(collapsed.length, 5);
      assert.deepEqual(collapsed[0], ['v0.2.69', 'Installed', 'up-entry is-installed']);
      assert.deepEqual(collapsed.slice(1).map((e) => e[1]), [null, null, null, null]);
      assert.equal(await text(page, '.up-entry .up-date'), 'Aug 11, 2026');
      await page.locator('.up-toggle').click();
      assert.equal((await entries()).length, 10);
      assert.equal(await text(page, '.up-toggle'), 'Show less');
      await page.locator('.up-toggle').click();
      assert.equal((await entries()).length, 5);
      assert.equal(await text(page, '.up-toggle'), 'Show more');

      await page.locator('.up-actions button.primary').click();
      assert.deepEqual(await buttons(page), [], 'no second click');
      const progress = async () => [await text(page, '.up-stage'), await text(page, '.up-bytes')];
      await page.waitForFunction(() => document.querySelector('.up-stage').textContent === 'Downloading… 0%');
      assert.deepEqual(await progress(), ['Downloading… 0%', '0.0 MB / 26.0 MB']);
      assert.equal(await page.evaluate(() => localStorage.getItem('quorvane:pending-update-version:v1')), '0.2.70',
        'the expected version is remembered before the download');

      await page.clock.runFor(500);
      assert.deepEqual(await progress(), ['Downloading… 25%', '6.5 MB / 26.0 MB'], 'the first chunk has no rate yet');
      await page.clock.runFor(500);
      assert.deepEqual(await progress(), ['Downloading… 50%', '13.0 MB / 26.0 MB · 13.0 MB/s']);
      assert.equal(await fillScale(page), 'scaleX(0.5)');
      assert.equal(await page.locator('.up-bar').getAttribute('aria-valuenow'), '50', 'the figure read out matches the bar');
      await page.clock.runFor(500);
      assert.deepEqual(await progress(), ['Downloading… 87%', '22.8 MB / 26.0 MB · 15.3 MB/s'], '0.35 × 19.5 + 0.65 × 13.0');
      await page.clock.runFor(500);
      assert.deepEqual(await progress(), ['Downloading… 100%', '26.0 MB / 26.0 MB · 12.2 MB/s']);
      assert.equal(await count(app, 'stop_capture'), 0, 'capture runs while downloading');

      await page.clock.runFor(500); // Finished: installing, restarting, installed
      await page.waitForFunction(() => document.querySelector('.up-stage').textContent.includes('Update installed'));
      assert.equal(await text(page, '.up-stage'), ' Update installed — restarting…');
      assert.equal(await page.locator('.up-stage svg').getAttribute('class'), 'ic ic-circleCheck');
      assert.equal(await isHidden(page, '.up-bytes'), true);
      assert.equal(await fillScale(page), 'scaleX(1)', 'the restarting stage');
      assert.equal(await count(app, 'stop_capture'), 1, 'the old daemon is stopped before the restart');
      assert.deepEqual((await app.callsTo('updater|download_and_install')).map((c) => c.args), [{ version: '0.2.70', events: 1 }]);
      assert.equal(await count(app, 'show_window'), 0);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  test('no contentLength: the bar holds 55% indeterminate; a failure halfway: toast, no record, Update now again', async () => {
    const app = await openUpdates(harness, {
      updater: { offer: OFFER, chunks: [3 * MB, 3 * MB, 3 * MB], contentLength: null, chunkMs: 400, failAfterChunks: 2,
        downloadError: 'update download was cut short: connection reset by peer' },
      manifest: { version: '0.2.70' },
    });
    const { page } = app;
    try {
      await waitForTitle(page, 'Update available — v0.2.70');
      await page.locator('.up-actions button.primary').click();
      await page.clock.runFor(400);
      assert.equal(await text(page, '.up-stage'), 'Downloading…');
      assert.equal(await text(page, '.up-bytes'), '3.0 MB downloaded');
      assert.equal(await page.locator('.up-bar').getAttribute('class'), 'up-bar indeterminate');
      assert.equal(await fillScale(page), 'scaleX(0.55)');
      assert.equal(await page.locator('.up-bar').getAttribute('aria-valuenow'), null, 'an unknown size gives no figure');
      await page.clock.runFor(400);
      assert.equal(await text(page, '.up-bytes'), '6.0 MB downloaded · 7.5 MB/s');

      await page.clock.runFor(400);
      await page.waitForFunction(() => !document.querySelector('.toast').hidden);
      assert.equal(await text(page, '.toast'), 'Update failed: The download stopped part way. Check your connection and try again.');
      assert.equal(await text(page, '.up-details'), 'Details: update download was cut short: connection reset by peer',
        'the updater\'s own words stay on screen under the actions');
      assert.equal(await page.locator('.toast').getAttribute('class'), 'toast tone-err');
      assert.equal(await isHidden(page, '.up-progress'), true);
      assert.deepEqual(await buttons(page), [['Update now', 'primary']], 'back to the state\'s rendering');
      assert.equal(await page.evaluate(() => localStorage.getItem('quorvane:pending-update-version:v1')), null);
      assert.equal(await count(app, 'stop_capture'), 0, 'a failed download stops nothing');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  test('an update that vanished before the click: "no update available" is reported the same way', async () => {
    const app = await openUpdates(harness, { updater: { offer: OFFER }, manifest: { version: '0.2.70' } });
    const { page } = app;
    try {
      await waitForTitle(page, 'Update available — v0.2.70');
      // A forced check elsewhere finds nothing any more; the button still showing is clicked.
      await page.evaluate(async () => {
        __quorvaneFakeShell.updaterScript.offer = null;
        const button = document.querySelector('.up-actions button.primary');
        await __dash.ctx.checkUpdates(true);
        document.querySelector('.pane-body').append(button); // keep it clickable after the re-render
        button.click();
      });
      await page.waitForFunction(() => !document.querySelector('.toast').hidden);
      assert.equal(await text(page, '.toast'), 'Update failed: Something went wrong with the update. Try again in a little while.');
      assert.equal(await text(page, '.up-details'), 'Details: no update available');
    } finally {
      await app.close();
    }
  });
});

describe('every state renders its texts', () => {
  const rows = [
    {
      name: 'up to date',
      options: { manifest: { version: '0.2.69', notes: 'Only for the pending update' } },
      title: 'You’re up to date', hero: 'card up-hero tone-ok', icon: 'circleCheck',
      facts: 'Installed v0.2.69 · Latest v0.2.69', buttons: [['Check again', '']], subtitle: null, notes: null,
    },
    {
      name: 'error: a failed manifest read is never "up to date"',
      options: { manifest: { error: 'manifest fetch failed (503)' } },
      title: 'Couldn’t check for updates', hero: 'card up-hero tone-err', icon: 'alert',
      facts: 'Installed v0.2.69', buttons: [['Try again', '']],
      subtitle: 'The update server’s answer couldn’t be used. Try again in a little while.',
      details: 'manifest fetch failed (503)', notes: null,
    },
    {
      name: 'error: the updater throws',
      options: { updater: { checkError: 'update signature was made with another key (A1, expected B2)' }, manifest: { version: '0.2.70' } },
      title: 'Couldn’t check for updates', hero: 'card up-hero tone-err', icon: 'alert',
      facts: 'Installed v0.2.69 · Latest v0.2.70', buttons: [['Try again', '']],
      subtitle: 'The update didn’t pass its safety check, so it wasn’t installed. Your current version keeps running.',
      details: 'update signature was made with another key (A1, expected B2)', notes: null,
    },
    {
      name: 'developer build',
      options: { dev: true, updater: { offer: OFFER }, manifest: { version: '0.2.70', notes: 'Dev notes', pub_date: '2026-08-12T09:00:00Z' } },
      title: 'Developer build', hero: 'card up-hero tone-ok', icon: 'info',
      facts: 'Installed v0.2.69 (dev) · Latest v0.2.70', buttons: [['Check again', '']],
      subtitle: 'Updates aren’t auto-installed here · latest v0.2.70', notes: 'In this update (v0.2.70) · Aug 12, 2026',
    },
    {
      name: 'a build without the updater',
      options: { updater: false, manifest: { version: '0.2.70' } },
      title: 'Updates aren’t available in this build', hero: 'card up-hero tone-ok', icon: 'circleCheck',
      facts: 'Installed v0.2.69', buttons: [], subtitle: 'This copy was built without the updater.', notes: null,
    },
  ];
  for (const row of rows) {
    test(row.name, async () => {
      const app = await openUpdates(harness, row.options);
      const { page } = app;
      try {
        await waitForTitle(page, row.title);
        assert.equal(await page.locator('.up-hero').getAttribute('class'), row.hero);
        assert.equal(await page.locator('.up-hero-ic svg').getAttribute('class'), `ic ic-${row.icon}`);
        assert.equal(await text(page, '.up-facts'), row.facts);
        assert.deepEqual(await buttons(page), row.buttons);
        assert.equal(await page.locator('.up-subtitle').count() ? await text(page, '.up-subtitle') : null, row.subtitle);
        assert.equal(await isHidden(page, '.up-details') ? null : await text(page, '.up-details'),
          row.details === undefined ? null : `Details: ${row.details}`);
        assert.equal(await isHidden(page, '.up-notes') ? null : await text(page, '.up-notes h3'), row.notes);
        assert.equal(await isHidden(page, '.up-progress'), true);
        assert.equal(await page.locator('.rail-pip').getAttribute('class'), 'rail-pip', 'the pip is dark');
        assert.equal(await page.locator('.rail-item[data-id="updates"]').getAttribute('aria-label'), 'Updates');
        assert.equal(await text(page, '.up-addon-text'), 'In-game addon: v1.4.0 (ships with companion releases)');
        assert.deepEqual(app.errors, []);
      } finally {
        await app.close();
      }
    });
  }

  test('checking: the stage shows until the updater answers; Try again forces a fresh read', async () => {
    const app = await openUpdates(harness, {
      updater: { offer: null },
      manifest: { error: 'manifest request failed: Could not resolve host: updates.example' },
      status: null,
    });
    const { page } = app;
    try {
      await waitForTitle(page, 'Couldn’t check for updates');
      assert.equal(await text(page, '.up-facts'), 'Installed v0.2.69', 'no status: the app\'s own version');
      assert.equal(await text(page, '.up-addon-text'), 'In-game addon: — (ships with companion releases)');
      const reads = await count(app, 'fetch_latest_manifest');

      // The updater's next answer waits for the test.
      await page.evaluate(() => {
        __sim.calls.fetch_latest_manifest = JSON.stringify({ version: '0.2.69' });
        __quorvaneFakeShell.setHandler('updater|check', () => new Promise((resolve) => { window.__answer = resolve; }));
      });
      await page.locator('.up-actions button').click();
      await waitForTitle(page, 'Checking for updates…');
      assert.equal(await isHidden(page, '.up-progress'), false);
      assert.equal(await text(page, '.up-stage'), 'Checking…');
      assert.equal(await fillScale(page), 'scaleX(0.12)');
      assert.deepEqual(await buttons(page), [['Check again', '']]);
      assert.equal(await count(app, 'fetch_latest_manifest'), reads + 1, 'forced past the cache');
      await page.evaluate(() => window.__answer(null));
      await waitForTitle(page, 'You’re up to date');
      assert.equal(await isHidden(page, '.up-progress'), true);
    } finally {
      await app.close();
    }
  });
});

describe('the shared check', () => {
  test('the shell and the view share one manifest request; the updater is asked at each mount', async () => {
    const app = await openUpdates(harness, { route: 'status', updater: { offer: OFFER }, manifest: { version: '0.2.70' } });
    const { page } = app;
    try {
      await page.waitForFunction(() => __dash.ctx.getUpdate().kind === 'available');
      assert.equal(await page.locator('.rail-pip').getAttribute('class'), 'rail-pip show', 'the pip lights on any view');
      await page.locator('.rail-item[data-id="updates"]').click();
      await waitForTitle(page, 'Update available — v0.2.70');
      await page.waitForFunction(() => __dash.ctx.getUpdate().kind === 'available');
      // Each mount of the view asks the updater; the route changes on the
      // hash's own event, a task after the click.
      await leaveFor(page, 'about');
      await page.clock.runFor(240000);
      await leaveFor(page, 'updates');
      await app.waitForCalls('updater|check', 3);
      await waitForTitle(page, 'Update available — v0.2.70');
      assert.equal(await count(app, 'fetch_latest_manifest'), 1, 'one request within 5 minutes');
      assert.equal(await count(app, 'updater|check'), 3);
      await leaveFor(page, 'about');
      await page.clock.runFor(60000);
      await leaveFor(page, 'updates');
      await app.waitForCalls('fetch_latest_manifest', 2);
      await waitForTitle(page, 'Update available — v0.2.70');
      assert.equal(await count(app, 'fetch_latest_manifest'), 2, 'read again after 5 minutes');
    } finally {
      await app.close();
    }
  });
});
