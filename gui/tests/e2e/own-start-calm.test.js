// No alarm for what the program itself just started, in the real host with
// the simulated daemon: after the wizard hands over to the dashboard and
// after a re-pair, capture gets the alarm's boot grace to connect. Within it
// the tray is never set to attention and Status says it is starting, with
// no reconnect offer; a daemon that never connects lights the tray once the
// grace is over. The page runs with a shortened grace.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { waitFor } from './support/host-app.js';
import { startWindowManager } from './support/window-manager.js';
import { click, headingIs, startFirstRun, walkToLink } from './wizard-run.js';
import { headline, press, startInstall, until } from './repair-run.js';

const GRACE_MS = 15000;
const PAGE = `quorvane://localhost/index.html?alarm-grace-ms=${GRACE_MS}`;
const LOST = 'Quorvane Zevovevor \u2014 connection lost';
const NEVER_CONNECTS = { neverConnects: ['anniversary'], heartbeatSeconds: 1 };

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

/** What a member sees at one moment: the tray's tooltip and the Status view. */
async function look(app) {
  const seen = await app.page.evaluate(() => ({
    headline: document.querySelector('.view-status .lead-title')?.textContent ?? null,
    connectPanel: document.querySelector('.view-status .connect-panel:not([hidden])') !== null,
    railDot: document.querySelector('.rail-dot')?.getAttribute('class') ?? null,
  }));
  return { ...seen, tray: (await app.trayItem.toolTip()).title };
}

/**
 * Watches from now until `untilMs` (wall clock), four times a second: the
 * tray item on the bus never shows attention (set_tray_attention(on) swaps
 * its tooltip), Status never offers to reconnect and says it is starting.
 */
async function staysCalm(app, untilMs) {
  let looks = 0;
  while (Date.now() < untilMs) {
    const seen = await look(app);
    assert.notEqual(seen.tray, LOST, 'the tray stays normal within the grace');
    assert.equal(seen.connectPanel, false, 'no reconnect offer within the grace');
    assert.notEqual(seen.railDot, 'rail-dot tone-err');
    if (seen.headline !== null) assert.ok(['Loading…', 'Starting up…'].includes(seen.headline), seen.headline);
    looks += 1;
    await new Promise((r) => setTimeout(r, 250));
  }
  assert.ok(looks > 10, `looked ${looks} times`);
}

/** After the grace: a daemon that never connected lights the tray and Status offers to reconnect. */
async function alarmsAfterGrace(app, startedAtMs) {
  await waitFor(async () => (await app.trayItem.toolTip()).title === LOST,
    { what: 'the attention tray after the grace', timeoutMs: 20000 });
  assert.ok(Date.now() >= startedAtMs + GRACE_MS, 'not before the grace is over');
  await until(app.page, () => document.querySelector('.view-status .connect-panel:not([hidden])') !== null,
    null, 'the reconnect offer after the grace', 15000);
  assert.equal(await headline(app.page), 'Not connected');
}

describe('the calm after the program\'s own capture start', () => {
  test('the wizard\'s hand-over: calm for the grace, then a daemon that never connects lights the tray', async () => {
    const run = await startFirstRun({ pairing: 'approve', pairDelaySeconds: 1, knobs: NEVER_CONNECTS });
    const { app } = run;
    try {
      // Answers to the first page's calls still on their way reach the new
      // page's channel, which never made them: the channel library says so.
      app.allowPageErrors(/^pageerror: channel\.execCallbacks\[message\.id\] is not a function$/);
      await app.page.goto(PAGE);
      await app.page.waitForFunction(() => globalThis.quorvaneShell !== undefined);
      await walkToLink(app.page);
      await click(app.page, 'Link Anniversary (TBC)');
      await headingIs(app.page, 'Install the addons');
      await click(app.page, 'Install');
      await headingIs(app.page, 'Run at startup');
      const startedAtMs = Date.now();
      await click(app.page, 'Enable autostart');
      await app.page.waitForFunction(() => document.querySelector('#dashboard .view-status') !== null);
      await staysCalm(app, startedAtMs + GRACE_MS - 1500);
      await alarmsAfterGrace(app, startedAtMs);
    } finally {
      await app.stop();
    }
  });

  test('a re-pair: calm for the grace after the link, then the tray lights again', async () => {
    const run = await startInstall({ knobs: NEVER_CONNECTS });
    const { app } = run;
    try {
      // Answers to the first page's calls still on their way reach the new
      // page's channel, which never made them: the channel library says so.
      app.allowPageErrors(/^pageerror: channel\.execCallbacks\[message\.id\] is not a function$/);
      await app.page.goto(PAGE);
      await app.page.waitForFunction(() => globalThis.quorvaneShell !== undefined);
      // A mount of the program's boot shows what it reads at once.
      await waitFor(async () => (await app.trayItem.toolTip()).title === LOST, { what: 'the boot\'s lit tray' });
      await until(app.page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="repair-link"]') !== null,
        null, 'the Re-pair button');
      await press(app.page, '.connect-panel', 'Re-pair Anniversary (TBC)');
      await until(app.page, () => document.querySelector('#step-panel h1')?.textContent === 'Linked! ✓', null, '"Linked! ✓"');
      const startedAtMs = Date.now();
      await until(app.page, () => !document.getElementById('dashboard').hidden && document.querySelector('.view-status') !== null,
        null, 'the dashboard again');
      // The lit tray of the mount before goes back to normal when it leaves.
      await waitFor(async () => (await app.trayItem.toolTip()).title !== LOST, { what: 'the tray put back' });
      await staysCalm(app, startedAtMs + GRACE_MS - 1500);
      await alarmsAfterGrace(app, startedAtMs);
    } finally {
      await app.stop();
    }
  });
});
