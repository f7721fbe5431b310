// The keyboard walk through the first-run wizard with real key presses:
// after each action focus must be on the control used or, when the action
// replaced it, on the new screen's level-one heading, never on the page
// body, and the new screen's heading is announced by the live region.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { openWizard } from './support/wizard-mount.js';

const ann = (account) => `C:\\Games\\WoW\\_anniversary_\\WTF\\Account\\${account}\\SavedVariables\\Quorvane.lua`;

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness?.close(); });

/** Where focus is: the element's tag and text, and what the live region says. */
const focusState = (page) => page.evaluate(() => {
  const active = document.activeElement;
  return {
    onBody: !active || active === document.body,
    tag: active?.tagName.toLowerCase() ?? null,
    text: active?.textContent ?? null,
    heading: document.querySelector('#step-panel h1')?.textContent ?? null,
    announced: document.getElementById('announcer')?.textContent ?? null,
  };
});

/** Tabs forward until a button with `label` has focus, then presses Enter on it. */
async function pressButton(page, label) {
  for (let tries = 0; tries < 12; tries += 1) {
    await page.keyboard.press('Tab');
    const text = await page.evaluate(() => document.activeElement?.textContent);
    if (text === label) {
      await page.keyboard.press('Enter');
      return;
    }
  }
  throw new Error(`Tab never reached "${label}"`);
}

const headingIs = (page, text) => page.waitForFunction((t) => document.querySelector('#step-panel h1')?.textContent === t, text);

/** After an action that replaced the screen: focus on its heading, which is announced. */
async function assertOnHeading(page, heading) {
  await headingIs(page, heading);
  const state = await focusState(page);
  assert.deepEqual(state, { onBody: false, tag: 'h1', text: heading, heading, announced: heading }, `after moving to "${heading}"`);
}

describe('focus in the wizard', () => {
  test('every step moved on by keyboard leaves focus on the next heading, announced', async () => {
    const app = await openWizard(harness, {
      config: JSON.stringify({ endpoint: 'https://guild.example' }),
      detect: { '': { entries: [{ path: ann('MAIN'), fresh: false }] } },
      pair: { code: 'QZV-7K4M', url: 'https://raid.guild.example/connect', result: { event: 'paired', ok: true } },
    });
    const { page } = app;
    try {
      const walk = [
        ["Let's go", 'Find your WoW'],
        ['Detect WoW', 'Found your WoW'],
        ["We'll watch all 1 account", 'Link Anniversary (TBC)'],
      ];
      for (const [button, next] of walk) {
        await pressButton(page, button);
        await assertOnHeading(page, next);
      }
      await pressButton(page, 'Link Anniversary (TBC)');
      // "Linked! ✓" comes and goes by itself; the screen after it takes focus.
      await assertOnHeading(page, 'Install the addons');
      await pressButton(page, 'Install');
      await assertOnHeading(page, 'Run at startup');
      await pressButton(page, 'Enable autostart');
      await assertOnHeading(page, "You're all set");
    } finally { await app.close(); }
  });

  test('a failed step keeps focus on its heading, and Retry leaves it there', async () => {
    const app = await openWizard(harness, { picks: [null] }, { completed: ['welcome'] });
    const { page } = app;
    try {
      await pressButton(page, 'Detect WoW');
      await page.waitForSelector('#steps .step-error');
      await assertOnHeading(page, 'Find your WoW');
      await pressButton(page, 'Retry');
      await page.waitForFunction(() => document.querySelectorAll('#step-actions button').length > 0
        && !document.documentElement.classList.contains('busy'));
      assert.equal((await focusState(page)).onBody, false, 'after Retry');
    } finally { await app.close(); }
  });

  test('the step strip says "Step N of 6" and marks the current one', async () => {
    const app = await openWizard(harness, {}, { completed: ['welcome'] });
    try {
      const strip = await app.page.evaluate(() => [...document.querySelectorAll('#steps li')]
        .map((li) => `${li.textContent}${li.getAttribute('aria-current') ? ' (current)' : ''}`));
      assert.deepEqual(strip, [
        'Step 1 of 6, done', 'Step 2 of 6 (current)', 'Step 3 of 6', 'Step 4 of 6', 'Step 5 of 6', 'Step 6 of 6',
      ]);
      // The words are for screen readers only: the strip still draws as bars.
      const heights = await app.page.evaluate(() => [...document.querySelectorAll('#steps li')].map((li) => li.getBoundingClientRect().height));
      assert.deepEqual(heights, Array(6).fill(4));
    } finally { await app.close(); }
  });
});
