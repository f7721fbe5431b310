// Draws the healthy dots (header, headline, connection, account, rail) with a
// style sheet in Chromium, their pulse paused at the given moments, one row
// per moment, zoomed four times: for comparing two ways of drawing the pulse
// side by side (e.g. the sheet of an older commit against the current one).
//
//   git show OLD:gui/src/styles.css > /tmp/old.css
//   node bench/host/pulse-phases.js /tmp/old.css /tmp/old.png 0 200 500 900 1500 2400
//   node bench/host/pulse-phases.js gui/src/styles.css /tmp/new.png 0 200 500 900 1500 2400
import fs from 'node:fs';
import { chromium } from 'playwright-core';

import { CHROMIUM_PATH } from '../../gui/tests/browser/support/browser.js';

const [sheetFile, out, ...moments] = process.argv.slice(2);
if (!sheetFile || !out || moments.length === 0) {
  console.error('usage: node bench/host/pulse-phases.js SHEET.css OUT.png MS...');
  process.exit(2);
}
const row = (ms) => `<div class="row" data-ms="${ms}" style="display:flex;gap:22px;align-items:center;height:56px;padding:0 14px;background:var(--surface)">
  <span style="width:54px;color:#888;font:11px sans-serif">${ms} ms</span>
  <span class="hd-dot tone-ok"></span><span class="lead-dot tone-ok"></span>
  <span class="conn-dot tone-ok"></span><span class="acct-dot tone-ok"></span>
  <span style="position:relative;width:30px;height:24px"><span class="rail-dot tone-ok"></span></span></div>`;

const browser = await chromium.launch({ executablePath: CHROMIUM_PATH });
try {
  const page = await browser.newPage({ viewport: { width: 360, height: 56 * moments.length }, deviceScaleFactor: 4 });
  await page.setContent(`<html><head><style>${fs.readFileSync(sheetFile, 'utf8')}</style></head>`
    + `<body style="margin:0">${moments.map(row).join('')}</body></html>`);
  await page.evaluate(() => {
    for (const r of document.querySelectorAll('.row')) {
      for (const a of r.getAnimations({ subtree: true })) {
        a.pause();
        a.currentTime = Number(r.dataset.ms);
      }
    }
  });
  await page.waitForTimeout(200);
  await page.screenshot({ path: out });
} finally {
  await browser.close();
}
