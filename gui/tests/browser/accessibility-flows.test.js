// The screens a flow passes through on its way, audited in one browser:
// the wizard's confirm, not-a-WoW, skipped-account and failed panels, the
// minimal re-pair's panels and the game-folder repair's steps. Each gets
// axe-core's serious and critical findings, the computed text contrast and,
// where it offers actions, a keyboard walk that must reach every one of
// them with a focus ring.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { axeFindings, contrastShortfalls, tabWalk } from './support/audit.js';
import { startPageHarness } from './support/browser.js';
import {
  PAIRED_CONFIG, fail, healthyStatus, installedDaemon, pairing, scriptedDaemonShell, updateScenario,
} from './support/scripted-daemon.js';
import { NOW_SEC, openStatusView } from './support/status-mount.js';
import { openWizard } from './support/wizard-mount.js';

const T0 = Date.UTC(2026, 0, 10, 20, 0, 0);
const ann = (root, account) => `C:\\Games\\${root}\\_anniversary_\\WTF\\Account\\${account}\\SavedVariables\\Quorvane.lua`;
const ERA_PATH = 'C:\\WoW\\_classic_era_\\WTF\\Account\\MAIN\\SavedVariables\\QuorvaneEra.lua';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

/**
 * Audits the page as it stands; with `walk`, Tab must also reach every
 * enabled visible control with its ring. One failure message names the screen.
 */
async function check(page, screen, { walk = true, pausedClock = false } = {}) {
  await page.evaluate(() => { document.documentElement.lang = 'en'; });  // the real page's, on the harness's blank page
  // Entrances run to their end state, as a member sees them a moment later.
  await page.evaluate(() => {
    for (const running of document.getAnimations()) {
      if (running.effect?.getTiming().iterations !== Infinity) running.finish();
    }
  });
  const findings = [...(await axeFindings(page, { pausedClock })), ...(await contrastShortfalls(page))];
  assert.deepEqual(findings, [], `${screen}:\n${findings.join('\n')}`);
  if (!walk) return;
  const { reached, missed, unringed, weakRings } = await tabWalk(page);
  assert.deepEqual({ missed, unringed, weakRings }, { missed: [], unringed: [], weakRings: [] }, `${screen}: reached ${reached.join(' | ')}`);
  assert.ok(reached.length > 0, `${screen}: nothing to reach`);
}

/** The same, on a page whose faked clock stands still between steps. */
const checkPaused = (page, screen, options = {}) => check(page, screen, { ...options, pausedClock: true });

const clickStep = (page, label) => page.evaluate((text) => {
  const button = [...document.querySelectorAll('#step-actions button')].find((b) => b.textContent === text);
  if (!button) throw new Error(`no button ${text}`);
  button.click();
}, label);
const headingIs = (page, text) => page.waitForFunction((t) => document.querySelector('#step-panel h1')?.textContent === t, text);

describe('the wizard\'s other panels', () => {
  test('the confirm screen, a skipped account, not a WoW folder, a failed find', async () => {
    const found = await openWizard(harness, {
      config: JSON.stringify({ endpoint: 'https://guild.example' }),
      detect: { '': { entries: [1, 2, 3].map((n) => ({ path: ann(n === 3 ? 'WoW2' : 'WoW', `ACC${n}`), fresh: n > 1 })) } },
      stubs: { [ann('WoW', 'ACC2')]: 'fail' },
    }, { completed: ['welcome'] });
    try {
      await clickStep(found.page, 'Detect WoW');
      await headingIs(found.page, 'Found your WoW');
      await check(found.page, 'the confirm screen, fresh accounts noted');
      await clickStep(found.page, "We'll watch all 3 accounts");
      await headingIs(found.page, 'Link Anniversary (TBC)');
      await found.page.waitForSelector('#step-panel p.error');
      await check(found.page, 'the link step with a skipped account');
    } finally { await found.close(); }

    const notWow = await openWizard(harness, { picks: ['/tmp'] }, { completed: ['welcome'] });
    try {
      await clickStep(notWow.page, 'Detect WoW');
      await notWow.page.waitForSelector('#step-panel code');
      await check(notWow.page, 'not a WoW folder');
      await clickStep(notWow.page, 'Cancel');
      await notWow.page.waitForSelector('#steps .step-error');
      await check(notWow.page, 'the failed find step');
    } finally { await notWow.close(); }
  });

  test('a refused link, "Linked! ✓" and a failed autostart', async () => {
    const configured = JSON.stringify({ savedVariablesPath: ann('WoW', 'MAIN') });
    const refused = await openWizard(harness, {
      config: configured,
      pair: { code: 'QZV-7K4M', url: 'https://raid.guild.example/connect', result: { event: 'error', ok: false, status: 'Code expired' } },
    }, { completed: ['welcome', 'detect-wow'] });
    try {
      await clickStep(refused.page, 'Link Anniversary (TBC)');
      await refused.page.waitForSelector('#steps .step-error');
      await check(refused.page, 'the refused link');
    } finally { await refused.close(); }

    const linked = await openWizard(harness, {
      config: configured,
      pair: { code: 'QZV-7K4M', url: 'https://raid.guild.example/connect', result: { event: 'paired', ok: true } },
      autostart: 'fail',
    }, { completed: ['welcome', 'detect-wow'] });
    try {
      await clickStep(linked.page, 'Link Anniversary (TBC)');
      await headingIs(linked.page, 'Linked! ✓');
      await check(linked.page, '"Linked! ✓"', { walk: false });  // no action: it moves on by itself
      await headingIs(linked.page, 'Install the addons');
      await clickStep(linked.page, 'Install');
      await headingIs(linked.page, 'Run at startup');
      await clickStep(linked.page, 'Enable autostart');
      await linked.page.waitForSelector('#steps .step-error');
      await check(linked.page, 'the failed autostart');
    } finally { await linked.close(); }
  });
});

describe('the minimal re-pair', () => {
  // A status gone stale, so the Status view offers its connect buttons;
  // `live` sets the fake daemon's answers (detect, pairResult, pairDelayMs,
  // stopCaptureError) before the member's click.
  async function rePair(live = {}, { profile = 'anniversary', ...sim } = {}) {
    const app = await harness.openPage({
      shell: scriptedDaemonShell(installedDaemon({ config: PAIRED_CONFIG, status: healthyStatus(T0, { ageSec: 700 }), ...sim })),
      clock: { time: T0 },
    });
    const { page } = app;
    const {
      detect = {
        entries: [{ path: PAIRED_CONFIG.savedVariablesPath, fresh: false }],
        era: [{ primary: ERA_PATH, files: { 'QuorvaneEra.lua': true } }],
      },
      pairResult = null, pairDelayMs = 0, stopCaptureError = null,
    } = live;
    await updateScenario(page, {
      runs: { 'detect-wow': detect },
      events: pairResult ? { run_pair: pairing({ result: pairResult, delayMs: pairDelayMs }) } : {},
      calls: stopCaptureError ? { stop_capture: fail(stopCaptureError) } : {},
    });
    await page.clock.runFor(10);
    await page.waitForSelector('#dashboard .view-status');
    if (profile !== 'anniversary') {
      await page.locator(`.hd-tab[data-profile="${profile}"]`).click();
      await page.clock.runFor(10);
    }
    await page.locator('.connect-panel [data-action="repair-link"], .connect-panel [data-action="link"]').click();
    await page.clock.runFor(10);
    return app;
  }

  test('the code panel, "Linked! ✓", the wrong-game question, a refusal, no answer', async () => {
    const app = await rePair({ pairResult: { event: 'paired', ok: true }, pairDelayMs: 5000 });
    try {
      await app.page.waitForSelector('.code-chip');
      await checkPaused(app.page, 'the re-pair code panel');
      await app.page.clock.runFor(5000);
      await headingIs(app.page, 'Linked! ✓');
      await checkPaused(app.page, 'the re-pair "Linked! ✓"', { walk: false });
    } finally { await app.close(); }

    const wrongGame = await rePair({ detect: { entries: [], candidates: [PAIRED_CONFIG.savedVariablesPath] } });
    try {
      await wrongGame.page.waitForSelector('#step-panel p.error');
      await checkPaused(wrongGame.page, 'the wrong-game question');
    } finally { await wrongGame.close(); }

    const refused = await rePair({ pairResult: { event: 'error', ok: false, status: 'The code was declined on the connect page.' } });
    try {
      await refused.page.waitForSelector('#step-panel p.error');
      await checkPaused(refused.page, 'the refused re-pair');
    } finally { await refused.close(); }

    const silent = await rePair();
    try {
      await silent.page.clock.runFor(30000);
      await silent.page.waitForSelector('#step-panel p.error');
      await checkPaused(silent.page, 'the re-pair that never started');
    } finally { await silent.close(); }
  });

  test('the Classic Era link whose restart failed', async () => {
    const app = await rePair({ pairResult: { event: 'paired', ok: true }, stopCaptureError: 'taskkill failed: access denied' }, {
      profile: 'classic_era',
      config: { ...PAIRED_CONFIG, profiles: { classic_era: { savedVariablesPath: ERA_PATH, paired: false } } },
    });
    try {
      await app.page.clock.runFor(1110);
      await app.page.waitForFunction(() => document.querySelectorAll('#step-actions button').length === 2
        && document.querySelector('#step-panel p.error'));
      await checkPaused(app.page, 'the restart-failed card');
    } finally { await app.close(); }
  });
});

describe('the game-folder repair', () => {
  const sv = (account) => `C:\\WoW\\_anniversary_\\WTF\\Account\\${account}\\SavedVariables\\Quorvane.lua`;
  const config = {
    paired: true,
    savedVariablesPath: sv('MAIN'),
    profiles: { anniversary: { paired: true, savedVariablesPath: sv('MAIN'),
      accounts: [{ savedVariablesPath: sv('MAIN') }, { savedVariablesPath: sv('ALT') }] } },
  };
  const status = {
    daemonVersion: '1.4.2', updatedAt: NOW_SEC, connected: true, lastSyncAt: NOW_SEC - 30, lastError: null,
    eventsSyncedTotal: 5, watermark: 1042, repairRequired: true,
    profiles: { anniversary: { connected: true, accounts: { MAIN: { connected: true, lastSyncAt: NOW_SEC - 30 } } } },
  };
  const plan = {
    ok: true,
    details: [{ profileId: 'anniversary', accountId: 'ALT', primaryPath: sv('ALT'), fresh: false, installRoot: 'C:\\WoW' }],
    summary: { profiles: { anniversary: { displayName: 'Anniversary (TBC)', accountCount: 2 },
      classic_era: { displayName: 'Classic Era', accountCount: 1 } } },
  };
  const summary = (eraPaired) => ({ ok: true, summary: { profiles: {
    anniversary: { accountCount: 2, paired: true }, classic_era: { accountCount: 1, paired: eraPaired } } } });
  const repair = (page, action) => page.locator(`.repair-panel [data-action="${action}"]`).click().then(() => page.clock.runFor(10));
  // The view alone lies on the pane's colour in the window.
  const onPane = (page) => page.evaluate(() => { document.querySelector('.pane-body').style.background = 'var(--pane)'; });

  test('required, the plan with its details, applying, done', async () => {
    const app = await openStatusView(harness, { sim: { status, config, plan: { '': plan }, apply: 'hold' } });
    const { page } = app;
    try {
      await onPane(page);
      await checkPaused(page, 'repair required');
      await repair(page, 'plan');
      await page.locator('.repair-details summary').click();
      await checkPaused(page, 'the repair plan, details open');
      await repair(page, 'apply');
      await checkPaused(page, 'applying the repair', { walk: false });
      await page.evaluate((value) => __sim.release('profile-repair-apply', value), summary(true));
      await page.clock.runFor(10);
      await page.waitForFunction(() => document.querySelector('.repair-panel h3')?.textContent === 'Repair complete');
      await checkPaused(page, 'the repair done');
    } finally { await app.close(); }
  });

  test('a game left to link, nothing found, a refused apply', async () => {
    const remaining = await openStatusView(harness, { sim: { status, config, plan: { '': plan }, apply: summary(false) } });
    try {
      await onPane(remaining.page);
      await repair(remaining.page, 'plan');
      await repair(remaining.page, 'apply');
      await remaining.page.waitForFunction(() => document.querySelector('.repair-panel h3')?.textContent === 'One game still needs to be linked');
      await checkPaused(remaining.page, 'a game left to link');
    } finally { await remaining.close(); }

    const nothing = await openStatusView(harness, { sim: { status, config, plan: { '': { ok: true, summary: { profiles: {} } } }, picks: [null] } });
    try {
      await onPane(nothing.page);
      await repair(nothing.page, 'plan');
      await nothing.page.waitForFunction(() => document.querySelector('.repair-panel h3')?.textContent === 'Repair could not continue');
      await checkPaused(nothing.page, 'nothing found');
    } finally { await nothing.close(); }

    const refused = await openStatusView(harness, { sim: { status, config, plan: { '': plan },
      apply: { ok: false, error: 'config.json is locked by another program' } } });
    try {
      await onPane(refused.page);
      await repair(refused.page, 'plan');
      await repair(refused.page, 'apply');
      await refused.page.waitForFunction(() => document.querySelector('.repair-panel .panel-copy')?.textContent === 'config.json is locked by another program');
      await checkPaused(refused.page, 'a refused apply');
    } finally { await refused.close(); }
  });
});

describe('at 200% zoom', () => {
  // 760 by 620 at 200% lays the page out in 380 by 310 CSS pixels.
  const sideways = (page, root) => page.evaluate((selector) => {
    const box = document.querySelector(selector);
    const wide = [...box.querySelectorAll('*')].filter((el) => el.checkVisibility()
      && el.getBoundingClientRect().right > innerWidth + 0.5)
      .map((el) => `${el.tagName.toLowerCase()}.${el.className}`);
    return { page: document.documentElement.scrollWidth - innerWidth, box: box.scrollWidth - box.clientWidth, wide: wide.slice(0, 5) };
  }, root);

  test('the pairing code, the wizard\'s error panels and the repair plan fit the width', async () => {
    const wizard = await openWizard(harness, {
      config: JSON.stringify({ endpoint: 'https://guild.example' }),
      detect: { '': { entries: [1, 2].map((n) => ({ path: ann('WoW', `ACCOUNT${n}`), fresh: true })) } },
      stubs: { [ann('WoW', 'ACCOUNT2')]: 'fail' },
      pair: { code: 'QZV-7K4M', url: 'https://raid.guild.example/connect' },
    }, { completed: ['welcome'] });
    try {
      await wizard.page.setViewportSize({ width: 380, height: 310 });
      await clickStep(wizard.page, 'Detect WoW');
      await headingIs(wizard.page, 'Found your WoW');
      assert.deepEqual(await sideways(wizard.page, '#wizard'), { page: 0, box: 0, wide: [] }, 'the confirm screen');
      await clickStep(wizard.page, "We'll watch all 2 accounts");
      await wizard.page.waitForSelector('#step-panel p.error');
      assert.deepEqual(await sideways(wizard.page, '#wizard'), { page: 0, box: 0, wide: [] }, 'a skipped account');
      await clickStep(wizard.page, 'Link Anniversary (TBC)');
      await wizard.page.waitForSelector('.code-chip');
      assert.deepEqual(await sideways(wizard.page, '#wizard'), { page: 0, box: 0, wide: [] }, 'the pairing code');
    } finally { await wizard.close(); }

    const sv = (account) => `C:\\Program Files (x86)\\World of Warcraft\\_anniversary_\\WTF\\Account\\${account}\\SavedVariables\\Quorvane.lua`;
    const repair = await openStatusView(harness, { sim: {
      status: { updatedAt: NOW_SEC, connected: true, repairRequired: true },
      config: { paired: true, savedVariablesPath: sv('MAIN') },
      plan: { '': { ok: true,
        details: [{ profileId: 'anniversary', accountId: 'ALTACCOUNTWITHALONGNAME', primaryPath: sv('ALTACCOUNTWITHALONGNAME'), fresh: false }],
        summary: { profiles: { anniversary: { displayName: 'Anniversary (TBC)', accountCount: 2 } } } } },
    } });
    try {
      await repair.page.setViewportSize({ width: 380, height: 310 });
      await repair.page.locator('.repair-panel [data-action="plan"]').click();
      await repair.page.clock.runFor(10);
      await repair.page.locator('.repair-details summary').click();
      assert.deepEqual(await sideways(repair.page, '.pane-body'), { page: 0, box: 0, wide: [] }, 'the repair plan');
    } finally { await repair.close(); }
  });
});
