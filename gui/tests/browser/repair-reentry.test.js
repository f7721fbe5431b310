// Linking again from the dashboard, in Chromium with the fake shell: the
// minimal re-pair panel for a set-up install (never the step list, the
// add-on install or the autostart), the wrong-game confirmation, the error
// panel, the Classic Era link with its stop-then-start and the
// restart-failed card, and the full wizard for an install never linked.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import {
  PAIRED_CONFIG, fail, healthyStatus, installedDaemon, pairing, retirementAnswer, scriptedDaemonShell, updateScenario,
} from './support/scripted-daemon.js';

const T0 = Date.UTC(2026, 0, 10, 20, 0, 0);
const ERA_PATH = 'C:\\WoW\\_classic_era_\\WTF\\Account\\MAIN\\SavedVariables\\QuorvaneEra.lua';
const DETECT_BOTH = {
  entries: [{ path: PAIRED_CONFIG.savedVariablesPath, fresh: false }],
  era: [{ primary: ERA_PATH, files: { 'QuorvaneEra.lua': true } }],
};
const ERA_CONFIG = { ...PAIRED_CONFIG, profiles: { classic_era: { savedVariablesPath: ERA_PATH, paired: false } } };

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

// What detect-wow prints: "fail" for a failed run, null for nothing.
const detectAnswer = (detect) => (detect === 'fail' ? fail() : detect ?? '');

async function openDashboard({ detect, ...sim }) {
  const app = await harness.openPage({
    // A status gone stale, so the Status view offers its connect buttons.
    shell: scriptedDaemonShell(installedDaemon({ config: PAIRED_CONFIG, status: healthyStatus(T0, { ageSec: 700 }), ...sim })),
    clock: { time: T0 },
  });
  await updateScenario(app.page, { runs: { 'detect-wow': detectAnswer(detect === undefined ? DETECT_BOTH : detect) } });
  await app.page.clock.runFor(10);
  await app.page.waitForSelector('#dashboard .view-status');
  return app;
}

/**
 * The re-pair from the Status view's connect offer: "Re-pair {label}" for a
 * linked game, "Link {label}" for one not linked yet (another profile's tab
 * selected first).
 */
async function rePairFromStatus(page, profile = 'anniversary') {
  if (profile !== 'anniversary') {
    await page.locator(`.hd-tab[data-profile="${profile}"]`).click();
    await page.clock.runFor(10);
  }
  await page.locator('.connect-panel [data-action="repair-link"], .connect-panel [data-action="link"]').click();
  await page.clock.runFor(10);
}

const panel = (page) => page.evaluate(() => ({
  screens: ['startup-status', 'wizard', 'dashboard', 'retirement'].filter((id) => !document.getElementById(id).hidden),
  steps: document.getElementById('steps').hidden ? 'hidden' : 'shown',
  heading: document.querySelector('#step-panel h1')?.textContent ?? null,
  paragraphs: [...document.querySelectorAll('#step-panel p')].map((p) => `${p.className}: ${p.textContent}`),
  buttons: [...document.querySelectorAll('#step-actions button')].map((b) => b.textContent),
}));
const clickButton = (page, label) => page.evaluate((text) => {
  const button = [...document.querySelectorAll('#step-actions button')].find((b) => b.textContent === text);
  if (!button) throw new Error(`no button ${text}`);
  button.click();
}, label);
const commands = (page, names) => page.evaluate((wanted) => __quorvaneFakeShell.calls
  .filter((c) => wanted.includes(c.command))
  .map((c) => (c.command === 'run_daemon' ? c.args.args[0] : c.command)), names);
const INTRO_DEFAULT = "muted: We'll link this companion again. Nothing else is reinstalled — your WoW folder and add-ons stay as they are.";

describe('the minimal re-pair', () => {
  test('a paired install: the single pair panel, the code, "Linked! ✓", back to the dashboard; nothing reinstalled', async () => {
    const app = await openDashboard({});
    const { page } = app;
    try {
      await updateScenario(page, { events: { run_pair: pairing({ result: { event: 'paired', ok: true }, delayMs: 5000 }) } });
      await rePairFromStatus(page);
      await page.waitForFunction(() => document.querySelector('.code-chip'));
      let view = await panel(page);
      assert.deepEqual([view.screens, view.steps, view.heading], [['wizard'], 'hidden', 'Link Anniversary (TBC)']);
      assert.deepEqual(view.buttons, ['Reopen Connect page', 'Cancel']);
      assert.equal(await page.locator('.code-text').textContent(), 'QZV-7K4M');
      assert.deepEqual((await app.callsTo('run_pair')).map((c) => c.args), [{ profile: null }]);

      await page.clock.runFor(5000);
      view = await panel(page);
      assert.deepEqual([view.heading, view.paragraphs], ['Linked! ✓', ['muted: Your companion is connected to the guild.']]);
      await page.clock.runFor(1100);
      await page.waitForFunction(() => !document.getElementById('dashboard').hidden && document.querySelector('.view-status'));
      const ran = await commands(page, ['run_daemon', 'run_pair', 'start_capture', 'stop_capture']);
      assert.ok(!ran.includes('install-addons') && !ran.includes('register-autostart'), ran.join(' '));
      assert.ok(!ran.includes('stop_capture'), 'the default profile is only nudged');
      assert.deepEqual(ran.slice(ran.indexOf('run_pair')).filter((c) => c !== 'profile-manifest'),
        ['run_pair', 'start_capture', 'start_capture'],
        'the nudge, then the dashboard\'s own start');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  test('no Anniversary install found: the confirmation; Cancel links nothing', async () => {
    const app = await openDashboard({ detect: { entries: [], candidates: [PAIRED_CONFIG.savedVariablesPath] } });
    const { page } = app;
    try {
      await rePairFromStatus(page);
      const view = await panel(page);
      assert.deepEqual(view.paragraphs, ['error: No Anniversary (TBC) installation was found on this PC — link it anyway?']);
      assert.deepEqual(view.buttons, ['Link it anyway', 'Cancel']);
      await clickButton(page, 'Cancel');
      await page.clock.runFor(10);
      assert.deepEqual((await panel(page)).screens, ['dashboard']);
      assert.equal((await app.callsTo('run_pair')).length, 0);
    } finally {
      await app.close();
    }
  });

  test('a failed detect-wow also asks; "Link it anyway" goes on to the pairing', async () => {
    const app = await openDashboard({ detect: 'fail' });
    const { page } = app;
    try {
      await rePairFromStatus(page);
      assert.deepEqual((await panel(page)).buttons, ['Link it anyway', 'Cancel']);
      await clickButton(page, 'Link it anyway');
      await page.clock.runFor(10);
      const view = await panel(page);
      assert.deepEqual([view.heading, view.paragraphs, view.buttons], ['Link Anniversary (TBC)', [INTRO_DEFAULT], ['Cancel']]);
      assert.equal((await app.callsTo('run_pair')).length, 1);
    } finally {
      await app.close();
    }
  });

  test('a refused pairing holds the panel with the reason; "Try again" runs it again', async () => {
    const app = await openDashboard({});
    const { page } = app;
    try {
      await updateScenario(page, { events: { run_pair: pairing({ result: { event: 'error', ok: false, status: 'The code was declined on the connect page.' } }) } });
      await rePairFromStatus(page);
      let view = await panel(page);
      assert.deepEqual([view.heading, view.paragraphs, view.buttons],
        ['Link Anniversary (TBC)', ['error: The code was declined on the connect page.'], ['Try again', 'Cancel']]);
      await page.clock.runFor(10000);
      assert.deepEqual((await panel(page)).screens, ['wizard'], 'never falls through to the dashboard');
      await updateScenario(page, { events: { run_pair: pairing({ result: { event: 'paired', ok: true } }) } });
      await clickButton(page, 'Try again');
      await page.clock.runFor(10);
      await page.clock.runFor(1100);
      view = await panel(page);
      assert.deepEqual(view.screens, ['dashboard']);
      assert.equal((await app.callsTo('run_pair')).length, 2);
    } finally {
      await app.close();
    }
  });

  test('a pairing that never prints a code: after 30 s the panel says so and offers "Try again"', async () => {
    const app = await openDashboard({});
    const { page } = app;
    try {
      await rePairFromStatus(page);  // no pairResult: the run prints nothing
      assert.deepEqual((await panel(page)).buttons, ['Cancel']);
      await page.clock.runFor(30000);
      const view = await panel(page);
      assert.deepEqual([view.paragraphs, view.buttons],
        [['error: Pairing did not start (no response). Please try again.'], ['Try again', 'Cancel']]);
      assert.equal((await app.callsTo('open_url')).length, 0);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  test('a retired answer shows the retirement screen', async () => {
    const app = await openDashboard({});
    const { page } = app;
    try {
      await updateScenario(page, { events: { run_pair: pairing({ result: { event: 'retired', status: 'retired' } }) } });
      await rePairFromStatus(page);
      assert.deepEqual((await panel(page)).screens, ['retirement']);
    } finally {
      await app.close();
    }
  });

  test('Cancel on the code panel shows the dashboard; the pairing goes on and brings it back nudged', async () => {
    const app = await openDashboard({});
    const { page } = app;
    try {
      await updateScenario(page, { events: { run_pair: pairing({ result: { event: 'paired', ok: true }, delayMs: 3000 }) } });
      await rePairFromStatus(page);
      await clickButton(page, 'Cancel');
      await page.clock.runFor(10);
      assert.deepEqual((await panel(page)).screens, ['dashboard']);
      const starts = (await app.callsTo('start_capture')).length;
      await page.clock.runFor(3000);
      assert.deepEqual((await panel(page)).screens, ['dashboard'], '"Linked!" is not drawn over the dashboard');
      assert.equal((await app.callsTo('start_capture')).length, starts + 2, 'the nudge and the re-shown dashboard');
    } finally {
      await app.close();
    }
  });
});

describe('linking Classic Era', () => {
  const ERA_INTRO = "muted: We'll link your Classic Era game to the guild. Your Anniversary connection and add-ons stay as they are.";

  test('the Classic Era intro, the pairing for its profile, then a stop and a start of capture, in that order', async () => {
    const app = await openDashboard({ config: ERA_CONFIG, detect: { entries: [], era: [] } });
    const { page } = app;
    try {
      await updateScenario(page, { events: { run_pair: pairing({ result: { event: 'paired', ok: true }, delayMs: 1000 }) } });
      await rePairFromStatus(page, 'classic_era');
      assert.deepEqual((await panel(page)).paragraphs, ['error: No Classic Era installation was found on this PC — link it anyway?']);
      await updateScenario(page, { runs: { 'detect-wow': '' } });
      await clickButton(page, 'Link it anyway');
      const view = await panel(page);
      assert.deepEqual([view.heading, view.paragraphs, view.buttons], ['Link Classic Era', [ERA_INTRO], ['Cancel']]);
      await page.clock.runFor(10);
      assert.deepEqual((await app.callsTo('run_pair')).map((c) => c.args), [{ profile: 'classic_era' }]);
      const before = (await commands(page, ['stop_capture', 'start_capture'])).length;
      await page.clock.runFor(1000 + 1100 + 10);
      const after = (await commands(page, ['stop_capture', 'start_capture'])).slice(before);
      assert.deepEqual(after, ['stop_capture', 'start_capture', 'start_capture'], 'stop, start, then the dashboard\'s start');
      assert.deepEqual((await panel(page)).screens, ['dashboard']);
    } finally {
      await app.close();
    }
  });

  test('a failed stop never starts; the restart-failed card stays until the member acts', async () => {
    const app = await openDashboard({ config: ERA_CONFIG });
    const { page } = app;
    try {
      await updateScenario(page, {
        events: { run_pair: pairing({ result: { event: 'paired', ok: true } }) },
        calls: { stop_capture: fail('taskkill failed: access denied') },
      });
      await rePairFromStatus(page, 'classic_era');
      const starts = (await app.callsTo('start_capture')).length;
      await page.clock.runFor(1100 + 10);
      let view = await panel(page);
      assert.deepEqual([view.heading, view.paragraphs, view.buttons], ['Linked! ✓', [
        "muted: Classic Era is connected to the guild, but the companion couldn't restart itself to start capturing it.",
        'error: taskkill failed: access denied'], ['Restart companion now', 'Continue without restarting']]);
      assert.equal((await app.callsTo('start_capture')).length, starts, 'no start after a failed stop');
      await page.clock.runFor(60000);
      assert.deepEqual((await panel(page)).screens, ['wizard'], 'the card stays');

      await updateScenario(page, { calls: { stop_capture: null, start_capture: fail('failed to start capture: busy') } });
      await clickButton(page, 'Restart companion now');
      await page.clock.runFor(10);
      view = await panel(page);
      assert.deepEqual(view.paragraphs.at(-1), 'error: failed to start capture: busy', 'the card again with the new error');
      await updateScenario(page, { calls: { start_capture: null } });
      await clickButton(page, 'Restart companion now');
      await page.clock.runFor(10);
      assert.deepEqual((await panel(page)).screens, ['dashboard']);
    } finally {
      await app.close();
    }
  });

  test('"Continue without restarting" shows the dashboard', async () => {
    const app = await openDashboard({ config: ERA_CONFIG });
    const { page } = app;
    try {
      await updateScenario(page, {
        events: { run_pair: pairing({ result: { event: 'paired', ok: true } }) }, calls: { stop_capture: fail('denied') },
      });
      await rePairFromStatus(page, 'classic_era');
      await page.clock.runFor(1200);
      await clickButton(page, 'Continue without restarting');
      await page.clock.runFor(10);
      assert.deepEqual((await panel(page)).screens, ['dashboard']);
    } finally {
      await app.close();
    }
  });
});

describe('a re-entry that is not the minimal panel', () => {
  test('an install never linked gets the full wizard on its link step', async () => {
    const app = await openDashboard({ config: { savedVariablesPath: PAIRED_CONFIG.savedVariablesPath } });
    const { page } = app;
    try {
      await rePairFromStatus(page);
      await page.waitForFunction(() => !document.getElementById('wizard').hidden && !document.getElementById('steps').hidden);
      assert.equal((await panel(page)).heading, 'Link Anniversary (TBC)');
      assert.equal(await page.locator('#steps [data-step="pair"]').getAttribute('aria-current'), 'step');
    } finally {
      await app.close();
    }
  });
});

describe('the boot\'s re-check finds a linked install unlinked', () => {
  test('capture stopped, the pair panel waits for a click, the tray asks; the click links and goes home', async () => {
    const app = await harness.openPage({
      shell: scriptedDaemonShell(installedDaemon({ retirement: 'offline', config: PAIRED_CONFIG, status: healthyStatus(T0) })),
      storage: { 'quorvane.owner-entitlement.v1': '1' },
      clock: { time: T0 },
    });
    const { page } = app;
    try {
      await updateScenario(page, { runs: { 'detect-wow': DETECT_BOTH } });
      await page.clock.runFor(2500);
      await updateScenario(page, { runs: { 'retirement-status': retirementAnswer('unpaired') } });
      await page.clock.runFor(30000);
      await page.waitForFunction(() => !document.getElementById('wizard').hidden && document.querySelectorAll('#step-actions button').length === 2);
      const view = await panel(page);
      assert.deepEqual([view.steps, view.heading, view.paragraphs, view.buttons],
        ['hidden', 'Link Anniversary (TBC)', [INTRO_DEFAULT], ['Link Anniversary (TBC)', 'Cancel']]);
      assert.equal((await app.callsTo('run_pair')).length, 0, 'nothing opens behind the member\'s game');
      assert.equal((await app.callsTo('open_url')).length, 0);
      assert.equal((await app.callsTo('show_window')).length, 0);
      assert.equal((await app.callsTo('stop_capture')).length, 1);
      assert.deepEqual((await app.callsTo('set_tray_attention')).map((c) => c.args), [{ on: true }]);

      await updateScenario(page, { events: { run_pair: pairing({ result: { event: 'paired', ok: true } }) } });
      await clickButton(page, 'Link Anniversary (TBC)');
      await page.clock.runFor(1200);
      assert.deepEqual((await panel(page)).screens, ['dashboard']);
      assert.deepEqual((await app.callsTo('set_tray_attention')).map((c) => c.args), [{ on: true }, { on: false }]);
      const ran = await commands(page, ['run_daemon']);
      assert.ok(!ran.includes('install-addons') && !ran.includes('register-autostart'));
    } finally {
      await app.close();
    }
  });
});
