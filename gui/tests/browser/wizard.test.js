// The first-run wizard in a real browser with the fake shell: the find
// step's confirm screen, stub failures, the folder picker, the code panel
// and the steps after it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { scenarioValue } from './support/scripted-daemon.js';
import { openWizard, wizardView } from './support/wizard-mount.js';

const ann = (install, account) => `C:\\Games\\${install}\\_anniversary_\\WTF\\Account\\${account}\\SavedVariables\\Quorvane.lua`;
const era = (account) => `C:\\Games\\WoW\\_classic_era_\\WTF\\Account\\${account}\\SavedVariables\\QuorvaneEra.lua`;
const FRESH_NOTE = "We found your WoW, but the Quorvane addon hasn't run on some of these accounts yet — that's expected on a first install. We'll get them ready; the addon itself is installed in a later step.";
const NOT_FOUND = 'We couldn\'t find your World of Warcraft folder. Retry and use "Browse manually…" to pick your WoW install folder.';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness.close(); });

async function clickButton(page, label) {
  await page.locator('#step-actions button', { hasText: label }).click();
}

async function waitForHeading(page, heading) {
  await page.waitForFunction((h) => document.querySelector('#step-panel h1')?.textContent === h, heading);
}

describe('the welcome and find steps', () => {
  test('Welcome, then the confirm screen for one account in one install', async () => {
    const handle = await openWizard(harness, { detect: { '': { entries: [{ path: ann('WoW', 'MAIN'), fresh: false }] } } });
    const { page } = handle;
    const welcome = await wizardView(page);
    assert.equal(welcome.heading, 'Welcome');
    assert.deepEqual(welcome.buttons, ["Let's go"]);
    assert.deepEqual(welcome.strip, ['step step-active', ...Array(5).fill('step step-pending')]);
    assert.equal(await page.evaluate(() => document.getElementById('wizard').hidden), false);
    assert.equal((await handle.callsTo('show_window')).length, 1, 'the first draw shows the window');

    await clickButton(page, "Let's go");
    assert.deepEqual((await wizardView(page)).buttons, ['Detect WoW']);
    await clickButton(page, 'Detect WoW');
    await waitForHeading(page, 'Found your WoW');
    const confirm = await wizardView(page);
    assert.deepEqual(confirm.paragraphs, [{ class: 'muted', text: 'Watching all 1 account across 1 install — Anniversary (TBC).' }]);
    assert.deepEqual(confirm.items, ['Anniversary (TBC) - Account MAIN']);
    assert.deepEqual(confirm.buttons, ["We'll watch all 1 account", 'Browse manually…']);
    assert.deepEqual(confirm.strip.slice(0, 2), ['step step-ok', 'step step-active']);
    await handle.close();
  });

  test('two accounts in two installs, one fresh: counts, note and (new)', async () => {
    const { page, close } = await openWizard(harness, {
      detect: { '': { entries: [{ path: ann('WoW', 'MAIN'), fresh: false }, { path: ann('WoW2', 'ALT'), fresh: true }] } },
    }, { completed: ['welcome'] });
    await clickButton(page, 'Detect WoW');
    await waitForHeading(page, 'Found your WoW');
    const confirm = await wizardView(page);
    assert.deepEqual(confirm.paragraphs, [
      { class: 'muted', text: 'Watching all 2 accounts across 2 installs — Anniversary (TBC).' },
      { class: 'muted note', text: FRESH_NOTE },
    ]);
    assert.deepEqual(confirm.items, ['Anniversary (TBC) - Account MAIN', 'Anniversary (TBC) - Account ALT (new)']);
    assert.deepEqual(confirm.buttons, ["We'll watch all 2 accounts", 'Browse manually…']);
    await close();
  });

  test('a fresh setup whose first stub fails: main-account message, nothing written, Retry', async () => {
    const { page, close } = await openWizard(harness, {
      config: null,
      detect: { '': { entries: [1, 2, 3].map((n) => ({ path: ann('WoW', `ACC${n}`), fresh: true })) } },
      stubs: { [ann('WoW', 'ACC1')]: { ok: false, error: 'access denied' } },
    }, { completed: ['welcome'] });
    await clickButton(page, 'Detect WoW');
    await clickButton(page, "We'll watch all 3 accounts");
    await page.waitForSelector('#step-panel p.error');
    const view = await wizardView(page);
    assert.equal(view.heading, 'Find your WoW');
    assert.deepEqual(view.paragraphs.at(-1), {
      class: 'error',
      text: 'Couldn\'t prepare your main WoW account folder (Account ACC1). Retry, or use "Browse manually…" to pick your WoW install folder.',
    });
    assert.deepEqual(view.buttons, ['Retry']);
    assert.equal(view.strip[1], 'step step-error');
    assert.equal(await scenarioValue(page, 'config'), null, 'nothing written');
    await close();
  });

  test('a fresh setup whose second stub fails: two accounts written, one named as skipped', async () => {
    const handle = await openWizard(harness, {
      config: JSON.stringify({ endpoint: 'https://guild.example', token_hint: 'x' }),
      detect: { '': { entries: [1, 2, 3].map((n) => ({ path: ann('WoW', `ACC${n}`), fresh: true })) } },
      stubs: { [ann('WoW', 'ACC2')]: 'fail' },
    }, { completed: ['welcome'] });
    const { page } = handle;
    await clickButton(page, 'Detect WoW');
    await clickButton(page, "We'll watch all 3 accounts");
    await waitForHeading(page, 'Link Anniversary (TBC)');
    const view = await wizardView(page);
    assert.deepEqual(view.paragraphs.at(-1), {
      class: 'error', text: "Couldn't prepare account ACC2 — skipped; re-run setup later to add it.",
    });
    assert.deepEqual(view.buttons, ['Link Anniversary (TBC)']);
    const stubRuns = (await handle.callsTo('run_daemon')).map((c) => c.args.args).filter((a) => a[0] === 'init-saved-variables');
    assert.deepEqual(stubRuns.map((a) => a[2]), [1, 2, 3].map((n) => ann('WoW', `ACC${n}`)), 'one at a time, in order');
    const config = await scenarioValue(page, 'config');
    assert.equal(config.endpoint, 'https://guild.example');
    assert.equal(config.token_hint, 'x');
    assert.equal(config.savedVariablesPath, ann('WoW', 'ACC1'));
    assert.deepEqual(config.profiles.anniversary.accounts, [{ savedVariablesPath: ann('WoW', 'ACC1') }, { savedVariablesPath: ann('WoW', 'ACC3') }]);
    assert.deepEqual(await page.evaluate(() => [globalThis.__session.wizardProfile(), globalThis.__session.addonsDir()]),
      ['anniversary', 'C:\\Games\\WoW\\_anniversary_\\Interface\\AddOns']);
    await handle.close();
  });

  test('a config.json that is not JSON holds the step with its text and is left as it was', async () => {
    const damaged = '{"paired":true,"profiles":{"classic_era":{"paired":true,"accounts":[';
    const { page, close } = await openWizard(harness, {
      config: damaged,
      detect: { '': { entries: [{ path: ann('WoW', 'MAIN'), fresh: false }] } },
    }, { completed: ['welcome'] });
    await clickButton(page, 'Detect WoW');
    await clickButton(page, "We'll watch all 1 account");
    await page.waitForSelector('#step-panel p.error');
    const view = await wizardView(page);
    assert.deepEqual(view.paragraphs.at(-1), {
      class: 'error',
      text: 'config.json is not valid JSON, so it was left unchanged. Try again in a moment; if this keeps happening, repair or remove config.json in the data folder.',
    });
    assert.deepEqual(view.buttons, ['Retry']);
    assert.equal(await scenarioValue(page, 'config'), damaged);
    await close();
  });

  test('nothing detected and the picker cancelled: fails without a configured path, succeeds with one', async () => {
    const cases = [
      [null, 'detect-wow', NOT_FOUND],
      [JSON.stringify({ profiles: { classic_era: { savedVariablesPath: era('MAIN') } } }), 'pair', null],
    ];
    for (const [config, current, error] of cases) {
      const handle = await openWizard(harness, { config, picks: [null] }, { completed: ['welcome'] });
      const { page } = handle;
      await clickButton(page, 'Detect WoW');
      await page.waitForFunction(() => globalThis.__machine.current() !== 'detect-wow' || globalThis.__machine.status('detect-wow') === 'error');
      const view = await wizardView(page);
      assert.equal(view.current, current);
      assert.equal((await handle.callsTo('pick_folder')).length, 1, 'the picker opens at once');
      if (error) assert.deepEqual(view.paragraphs.at(-1), { class: 'error', text: error });
      else assert.equal(view.heading, 'Link Anniversary (TBC)');
      assert.equal(await scenarioValue(page, 'config'), config, 'the configuration is left as it was');
      await handle.close();
    }
  });

  test('the picker cancelled after a detection returns to the confirm screen', async () => {
    const handle = await openWizard(harness, {
      detect: { '': { entries: [{ path: ann('WoW', 'MAIN'), fresh: false }] } }, picks: [null],
    }, { completed: ['welcome'] });
    const { page } = handle;
    await clickButton(page, 'Detect WoW');
    await clickButton(page, 'Browse manually…');
    await page.waitForFunction(() => globalThis.__quorvaneFakeShell.callsTo('pick_folder').length === 1);
    await waitForHeading(page, 'Found your WoW');
    assert.deepEqual((await wizardView(page)).buttons, ["We'll watch all 1 account", 'Browse manually…']);
    await handle.close();
  });

  test('a folder that is not WoW, then a custom root found by the repair plan', async () => {
    const handle = await openWizard(harness, {
      picks: ['/home/me/Documents', '/mnt/games/WoW'],
      plan: {
        '/mnt/games/WoW': {
          ok: true,
          details: [{ profileId: 'classic_era', primaryPath: '/mnt/games/WoW/_classic_era_/WTF/Account/ERA1/SavedVariables/QuorvaneEra.lua', fresh: true }],
        },
      },
    }, { completed: ['welcome'] });
    const { page } = handle;
    await clickButton(page, 'Detect WoW');
    await page.waitForSelector('#step-panel code');
    const notWow = await wizardView(page);
    assert.equal(notWow.heading, 'Find your WoW');
    assert.deepEqual(notWow.paragraphs, [{
      class: 'error',
      text: "That doesn't look like a WoW folder — no WoW accounts found under it. Pick your World of Warcraft install folder (the one containing _anniversary_). If you've never logged into WoW on this PC, log in once, then try again.",
    }]);
    assert.equal(await page.textContent('#step-panel code'), '_anniversary_');
    assert.deepEqual(notWow.buttons, ['Browse again…', 'Cancel']);

    await clickButton(page, 'Browse again…');
    await waitForHeading(page, 'Found your WoW');
    const confirm = await wizardView(page);
    assert.equal(confirm.paragraphs[0].text, 'Watching all 1 account across 1 install — Classic Era.');
    assert.match(confirm.paragraphs[1].text, /^We found a Classic Era install \(no Anniversary account on this PC\) — we'll set up the companion for Classic Era instead\. We found your WoW/);
    assert.deepEqual(confirm.items, ['Classic Era - Account ERA1 (new)']);
    const runs = (await handle.callsTo('run_daemon')).map((c) => c.args.args.join(' '));
    assert.deepEqual(runs, [
      'detect-wow',
      'detect-wow --root /home/me/Documents', 'profile-repair-plan --root /home/me/Documents',
      'detect-wow --root /mnt/games/WoW', 'profile-repair-plan --root /mnt/games/WoW',
    ]);

    await clickButton(page, "We'll watch all 1 account");
    await waitForHeading(page, 'Link Classic Era');
    const config = await scenarioValue(page, 'config');
    assert.deepEqual(Object.keys(config), ['profiles'], 'a Classic Era setup touches only profiles');
    assert.equal(config.profiles.classic_era.paired, false);
    await handle.close();
  });

  test('Cancel on the not-a-WoW-folder screen fails the step', async () => {
    const handle = await openWizard(harness, { picks: ['/tmp'] }, { completed: ['welcome'] });
    await clickButton(handle.page, 'Detect WoW');
    await handle.page.waitForSelector('#step-panel code');
    await clickButton(handle.page, 'Cancel');
    await handle.page.waitForSelector('#step-panel p.error >> text=We couldn');
    assert.deepEqual((await wizardView(handle.page)).buttons, ['Retry']);
    await handle.close();
  });
});

describe('the link, install and autostart steps', () => {
  const CONFIGURED = JSON.stringify({ savedVariablesPath: ann('WoW', 'MAIN') });

  test('the code panel, the connect page, "Linked! ✓", then install and autostart to the end', async () => {
    const handle = await openWizard(harness, {
      config: CONFIGURED,
      pair: { code: 'QZV-7K4M', url: 'https://raid.guild.example/connect', result: { event: 'paired', ok: true } },
    }, { completed: ['welcome', 'detect-wow'] });
    const { page } = handle;
    assert.deepEqual((await wizardView(page)).buttons, ['Link Anniversary (TBC)']);
    await clickButton(page, 'Link Anniversary (TBC)');
    await waitForHeading(page, 'Linked! ✓');
    assert.deepEqual((await handle.callsTo('run_pair')).map((c) => c.args), [{ profile: 'anniversary' }]);
    assert.deepEqual((await handle.callsTo('open_url')).map((c) => c.args), [{ url: 'https://raid.guild.example/connect' }]);
    const linked = await wizardView(page);
    assert.deepEqual([linked.paragraphs, linked.buttons], [[{ class: 'muted', text: 'Your companion is connected to the guild.' }], []]);

    await waitForHeading(page, 'Install the addons');
    await clickButton(page, 'Install');
    await waitForHeading(page, 'Run at startup');
    const install = (await handle.callsTo('run_daemon')).at(-1).args.args;
    assert.deepEqual(install, ['install-addons', '--addons-dir', 'C:\\Games\\WoW\\_anniversary_\\Interface\\AddOns']);
    assert.equal(await page.evaluate(() => globalThis.__finished), 0);
    await clickButton(page, 'Enable autostart');
    await page.waitForFunction(() => globalThis.__finished === 1);
    const done = await wizardView(page);
    assert.equal(done.heading, "You're all set");
    assert.deepEqual(done.strip, [...Array(5).fill('step step-ok'), 'step step-active']);
    assert.equal((await handle.callsTo('start_capture')).length, 1);
    await handle.close();
  });

  test('pairing failures hold the step with the reason and Retry; retired calls the retirement screen', async () => {
    const cases = [
      [{ event: 'error', ok: false, status: 'Code expired' }, 'Code expired'],
      [{ event: 'error', ok: false, error: 'server said no' }, 'server said no'],
      [{ event: 'error', ok: false }, 'Pairing failed'],
    ];
    for (const [result, message] of cases) {
      const { page, close } = await openWizard(harness, {
        config: CONFIGURED, pair: { code: 'QZV-1', url: 'https://g.example/connect', result },
      }, { completed: ['welcome', 'detect-wow'] });
      await clickButton(page, 'Link Anniversary (TBC)');
      await page.waitForSelector('#step-panel p.error');
      const view = await wizardView(page);
      assert.deepEqual([view.heading, view.paragraphs.at(-1).text, view.buttons], ['Link Anniversary (TBC)', message, ['Retry']]);
      await close();
    }
    const { page, close } = await openWizard(harness, {
      config: CONFIGURED, pair: { code: 'QZV-1', url: 'https://g.example/connect', result: { event: 'retired' } },
    }, { completed: ['welcome', 'detect-wow'] });
    await clickButton(page, 'Link Anniversary (TBC)');
    await page.waitForFunction(() => globalThis.__retired === 1);
    assert.equal(await page.evaluate(() => globalThis.__machine.status('pair')), 'active', 'neither failed nor passed');
    await close();
  });

  test('install and autostart failures; daemon text is shown as text', async () => {
    const markup = '<img src=x onerror="globalThis.__injected=1">bad folder';
    const handle = await openWizard(harness, {
      config: JSON.stringify({}), install: { error: markup }, autostart: { ok: false },
    }, { completed: ['welcome', 'detect-wow', 'pair'] });
    const { page } = handle;
    await clickButton(page, 'Install');
    await page.waitForSelector('#step-panel p.error');
    assert.equal((await wizardView(page)).paragraphs.at(-1).text,
      'WoW folder not set yet — go back and run "Find your WoW" first.');

    await page.evaluate(() => { globalThis.__session.rememberFoundWow({ addonsDir: 'C:\\Games\\WoW\\_anniversary_\\Interface\\AddOns' }); });
    await clickButton(page, 'Retry');
    await page.waitForFunction((m) => document.querySelector('#step-panel p.error')?.textContent === m, markup);
    assert.equal(await page.evaluate(() => document.querySelector('#step-panel img')), null);
    assert.equal(await page.evaluate(() => globalThis.__injected), undefined);

    await page.evaluate(() => { globalThis.__machine.succeed('install-addons'); globalThis.__wizard.renderWizard(); });
    await clickButton(page, 'Enable autostart');
    await page.waitForSelector('#step-panel p.error');
    assert.equal((await wizardView(page)).paragraphs.at(-1).text, 'Could not register autostart');
    assert.equal((await handle.callsTo('start_capture')).length, 0);
    await handle.close();
  });

  test('an install that prints no result fails the step (it confirmed nothing)', async () => {
    const handle = await openWizard(harness, {
      config: JSON.stringify({}), install: '[info] copying add-ons\n',
    }, { completed: ['welcome', 'detect-wow', 'pair'] });
    const { page } = handle;
    await page.evaluate(() => { globalThis.__session.rememberFoundWow({ addonsDir: 'C:\\Games\\WoW\\_anniversary_\\Interface\\AddOns' }); });
    await clickButton(page, 'Install');
    await page.waitForSelector('#step-panel p.error');
    assert.equal((await wizardView(page)).paragraphs.at(-1).text, 'the daemon printed no result');
    assert.equal(await page.evaluate(() => globalThis.__machine.status('install-addons')), 'error');
    await handle.close();
  });
});

describe('the pairing code chip', () => {
  async function codePanel({ clipboard }) {
    const handle = await openWizard(harness, {
      config: JSON.stringify({ savedVariablesPath: ann('WoW', 'MAIN') }),
      pair: { code: 'QZV-7K4M', url: 'https://g.example/connect' },
    }, { completed: ['welcome', 'detect-wow'], clock: { time: new Date('2026-01-01T00:00:00Z') } });
    const { page } = handle;
    await page.clock.pauseAt(new Date('2026-01-01T01:00:00Z'));
    await page.evaluate((mode) => {
      globalThis.__copied = [];
      document.addEventListener('copy', () => globalThis.__copied.push(`command:${document.getSelection().toString()}`));
      if (mode === 'async') {
        Object.defineProperty(navigator, 'clipboard', {
          value: { writeText: async (text) => { globalThis.__copied.push(`async:${text}`); } },
        });
      } else {
        Object.defineProperty(navigator, 'clipboard', {
          value: { writeText: async () => { throw new Error('denied'); } },
        });
      }
    }, clipboard);
    await clickButton(page, 'Link Anniversary (TBC)');
    // The code arrives on a timer of the paused clock once run_pair has run.
    await page.waitForFunction(() => globalThis.__quorvaneFakeShell.callsTo('run_pair').length === 1);
    await page.clock.runFor(10);
    await page.waitForSelector('.code-chip');
    return handle;
  }

  test('the panel names the game twice and the chip is a focusable button', async () => {
    const handle = await codePanel({ clipboard: 'async' });
    const { page } = handle;
    const panel = await page.evaluate(() => {
      const chip = document.querySelector('.code-chip');
      return {
        heading: document.querySelector('#step-panel h1').textContent,
        pill: document.querySelector('#step-panel .pill').textContent,
        texts: [...document.querySelectorAll('#step-panel p')].map((p) => p.textContent),
        role: chip.getAttribute('role'),
        tabIndex: chip.tabIndex,
        name: chip.textContent,
        hint: chip.querySelector('.code-hint').textContent,
        code: chip.querySelector('.code-text').textContent,
        buttons: [...document.querySelectorAll('#step-actions button')].map((b) => b.textContent),
      };
    });
    assert.deepEqual(panel, {
      heading: 'Link Anniversary (TBC)',
      pill: 'Anniversary (TBC)',
      texts: ['We opened the Connect page in your browser. Sign in with Discord and enter this code:', 'Waiting for you to authorize…'],
      role: 'button',
      tabIndex: 0,
      name: 'Click to copyQZV-7K4M, the pairing code for Anniversary (TBC)',
      hint: 'Click to copy',
      code: 'QZV-7K4M',
      buttons: ['Reopen Connect page'],
    });
    await clickButton(page, 'Reopen Connect page');
    assert.equal((await handle.callsTo('open_url')).length, 2, 'opened once as drawn, once more on request');
    await handle.close();
  });

  for (const [key, clipboard, copied] of [
    ['Enter', 'async', 'async:QZV-7K4M'],
    [' ', 'async', 'async:QZV-7K4M'],
    ['Enter', 'refused', 'command:QZV-7K4M'],
  ]) {
    test(`${JSON.stringify(key)} copies through the ${clipboard === 'async' ? 'clipboard' : 'copy command fallback'}; the hint reverts after 1600 ms`, async () => {
      const handle = await codePanel({ clipboard });
      const { page } = handle;
      await page.focus('.code-chip');
      await page.keyboard.press(key === ' ' ? 'Space' : key);
      await page.waitForFunction(() => document.querySelector('.code-hint').textContent === 'Copied!');
      const state = await page.evaluate(() => ({
        copied: globalThis.__copied,
        marked: document.querySelector('.code-chip').classList.contains('copied'),
        scrolled: window.scrollY,
        areas: document.querySelectorAll('textarea').length,
        focusOnChip: document.activeElement === document.querySelector('.code-chip'),
      }));
      assert.deepEqual(state, { copied: [copied], marked: true, scrolled: 0, areas: 0, focusOnChip: true });
      await page.clock.runFor(1599);
      assert.equal(await page.textContent('.code-hint'), 'Copied!');
      await page.clock.runFor(1);
      assert.equal(await page.textContent('.code-hint'), 'Click to copy');
      assert.equal(await page.evaluate(() => document.querySelector('.code-chip').classList.contains('copied')), false);
      await handle.close();
    });
  }

  test('a click copies too, and a second copy restarts the 1600 ms', async () => {
    const handle = await codePanel({ clipboard: 'async' });
    const { page } = handle;
    await page.click('.code-chip');
    await page.waitForFunction(() => document.querySelector('.code-hint').textContent === 'Copied!');
    await page.clock.runFor(1000);
    await page.click('.code-chip');
    await page.waitForFunction(() => globalThis.__copied.length === 2);
    await page.clock.runFor(1000);
    assert.equal(await page.textContent('.code-hint'), 'Copied!');
    await page.clock.runFor(600);
    assert.equal(await page.textContent('.code-hint'), 'Click to copy');
    await handle.close();
  });
});
