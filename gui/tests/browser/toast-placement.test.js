// The dashboard's toast never covers a control: on every view, at the
// window's own size and at the sizes a member can drag it to, the toast's box
// shares no pixel with the visible part of any focusable control (the
// Status footer and chips, the Modules rows, the Settings buttons, the
// Updates actions), with the longest toast the page shows.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { PAIRED_CONFIG, healthyStatus, installedDaemon, scriptedDaemonShell } from './support/scripted-daemon.js';

const T0 = Date.UTC(2026, 0, 10, 20, 0, 0);
const VIEWS = ['status', 'modules', 'settings', 'updates', 'about'];
const SIZES = [
  { width: 760, height: 620 },   // the window as it opens
  { width: 520, height: 620 },   // narrow: the rail without its labels
  { width: 760, height: 420 },   // short: every view scrolls
  { width: 1280, height: 960 },  // large
];
const LONG_TOAST = "Couldn't save diagnostics: failed to write C:\\Users\\member\\Desktop\\Quorvane-diagnostics-2026-01-10.txt: "
  + 'The process cannot access the file because it is being used by another process. (os error 32)';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

/**
 * The focusable controls whose visible part overlaps the toast: each
 * control's box clipped to every scrolling or clipping box around it.
 */
function controlsUnderToast() {
  const toast = document.querySelector('.toast');
  const t = toast.getBoundingClientRect();
  const hits = [];
  const focusable = 'button, a[href], input, select, textarea, [tabindex]:not([tabindex="-1"])';
  for (const node of document.querySelectorAll(focusable)) {
    if (toast.contains(node) || node.closest('[hidden]') || node.disabled) continue;
    let r = node.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    let box = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    for (let up = node.parentElement; up; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      r = up.getBoundingClientRect();
      box = { left: Math.max(box.left, r.left), top: Math.max(box.top, r.top),
        right: Math.min(box.right, r.right), bottom: Math.min(box.bottom, r.bottom) };
    }
    const overlaps = box.left < t.right && t.left < box.right && box.top < t.bottom && t.top < box.bottom
      && box.right > box.left && box.bottom > box.top;
    if (overlaps) hits.push(`${node.tagName.toLowerCase()} "${(node.textContent || node.getAttribute('aria-label') || '').trim().slice(0, 40)}"`);
  }
  return hits;
}

test('the toast covers no control on any view at any window size, scrolled to the top or the bottom', async () => {
  for (const viewport of SIZES) {
    const app = await harness.openPage({
      shell: scriptedDaemonShell(installedDaemon({ config: PAIRED_CONFIG, status: healthyStatus(T0) })),
      path: '/index.html',
      clock: { time: T0 },
      viewport,
    });
    const { page } = app;
    try {
      await page.clock.runFor(10);
      await page.waitForSelector('#dashboard .shell');
      for (const view of VIEWS) {
        await page.evaluate((route) => { location.hash = `#/${route}`; }, view);
        await page.waitForSelector(`.view-${view}`);
        await page.clock.runFor(500);
        for (const scroll of ['top', 'bottom']) {
          await page.evaluate(async ([text, where]) => {
            const body = document.querySelector('.pane-body');
            body.scrollTop = where === 'top' ? 0 : body.scrollHeight;
            // The page's own toast module on the dashboard's toast element, as an action shows it.
            const { createToast } = await import('/lib/dashboard/dashboard-toast.js');
            createToast(document.querySelector('#dashboard .toast'), { win: window }).show(text, 'err');
          }, [LONG_TOAST, scroll]);
          await page.waitForFunction(() => !document.querySelector('.toast').hidden);
          const where = `${viewport.width}×${viewport.height} ${view} (${scroll})`;
          assert.equal(await page.locator('.toast .toast-msg').textContent(), LONG_TOAST, where);
          assert.deepEqual(await page.evaluate(controlsUnderToast), [], where);
        }
      }
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  }
});
