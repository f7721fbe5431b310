// One status poll's re-render of the Status view for 3 profiles of 200
// accounts each (the Anniversary tab selected, so 200 account rows), in
// Chromium, against a plain rebuild of the same 200 rows with the element
// builder (rows derived, built, put in the page, laid out) in the same run.
// Goal: the re-render at most 1.5x the rebuild. Two polls are measured: one
// where nothing changed, and one where every account synced again (every
// row's text changes).
//
//   node bench/page/status-render.bench.js
import { launchBrowser } from '../../gui/tests/browser/support/browser.js';
import { BLANK_PATH, startStaticServer } from '../../gui/tests/browser/support/static-server.js';
import { rounds } from './bench-mode.js';

const GOAL = 1.5;
const server = await startStaticServer();
const browser = await launchBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 760, height: 620 } })).newPage();
  await page.goto(`${server.origin}${BLANK_PATH}`);
  const result = await page.evaluate(async ({ roundCount, perRoundCount }) => {
    const { el } = await import('/lib/base/dom.js');
    const { renderStatus } = await import('/lib/views/status/status.js');
    const { accountsCardModel } = await import('/lib/views/status/status-view-model.js');
    const { accountRows } = await import('/lib/model/account-status.js');
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = '/styles.css';
    document.head.append(sheet);
    await new Promise((resolve) => { sheet.onload = resolve; });

    const PROFILES = [['anniversary', '_anniversary_', 'Quorvane.lua'], ['classic_era', '_classic_era_', 'QuorvaneEra.lua'],
      ['season_x', '_classic_', 'QuorvaneSeason.lua']];
    const nowSec = Math.floor(Date.now() / 1000);
    const accountPath = (flavour, file, i) => {
      const install = i % 10 === 0 ? 'D:\\Games\\WoW' : 'C:\\Program Files\\World of Warcraft';
      return `${install}\\${flavour}\\WTF\\Account\\ACCOUNT${i % 10 === 0 ? i - 1 : i}\\SavedVariables\\${file}`;
    };
    const config = { paired: true, profiles: {} };
    const status = { updatedAt: nowSec, daemonVersion: '2.4.0', connected: true, lastSyncAt: nowSec - 20,
      eventsSyncedTotal: 45678, watermark: 5, profiles: {} };
    for (const [id, flavour, file] of PROFILES) {
      const paths = Array.from({ length: 200 }, (_, i) => accountPath(flavour, file, i + 1));
      config.profiles[id] = { paired: true, savedVariablesPath: paths[0], accounts: paths.map((p) => ({ savedVariablesPath: p })) };
      if (id === 'anniversary') config.savedVariablesPath = paths[0];
      const accounts = {};
      accountRows(config, null, id).forEach((row, i) => {
        accounts[row.statusKey] = i % 37 === 3
          ? { connected: false, lastError: 'upload refused', lastSyncAt: nowSec - 900, eventsSyncedTotal: 12 }
          : { connected: true, lastSyncAt: nowSec - (i % 300), eventsSyncedTotal: 1000 + i, watermark: i };
      });
      status.profiles[id] = { connected: true, lastSyncAt: nowSec - 20, eventsSyncedTotal: 999, watermark: 5, accounts };
    }
    const synced = structuredClone(status);  // every account synced again since
    for (const slice of Object.values(synced.profiles)) {
      for (const account of Object.values(slice.accounts)) if (account.lastSyncAt) account.lastSyncAt -= 61;
    }

    let current = status;
    const subscribers = new Set();
    const { createViewContext } = await import('/lib/dashboard/view-context.js');
    const none = () => {};
    const ctx = createViewContext({
      bridge: { readStatus: async () => current, readConfig: async () => config },
      poll: {
        latestRead: async () => ({ status: current, config }),
        onStatus: (cb) => subscribers.add(cb),
        offStatus: (cb) => subscribers.delete(cb),
      },
      updates: {
        state: () => ({ kind: 'up-to-date', installed: '2.4.0' }),
        onUpdate: none, offUpdate: none, check: async () => undefined, install: async () => undefined,
      },
      shown: { add: none, delete: none },
      pageHidden: () => false,
      navigate: none, toast: none, resolveAddonsDir: async () => null, getProfile: () => 'anniversary',
      takeRepairRequest: () => null, actions: { rePair() {}, openProfileRepair() {} },
    });
    const pane = document.body.appendChild(el('div', { class: 'pane-body' }));
    const view = renderStatus(ctx);
    pane.append(view.node);
    view.mount();
    await new Promise((resolve) => setTimeout(resolve, 50));
    const rows = pane.querySelectorAll('.acct-row').length;

    // A macrotask turn without the timers' clamping: every microtask of the
    // refresh (its reads resolve at once here) has run by then.
    const turn = () => new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(0);
    });

    // One poll: the subscriber refreshes the view; the layout that follows is part of it.
    async function poll(next) {
      current = next;
      for (const cb of subscribers) cb(next);
      await turn();
      void document.body.offsetHeight;
    }

    // The baseline: the same rows derived and built from scratch with `el`.
    const list = document.body.appendChild(el('ul', { class: 'acct-list' }));
    async function rebuild(next) {
      const model = accountsCardModel(config, next, 'anniversary', { nowSec: Math.floor(Date.now() / 1000) });
      list.replaceChildren(...model.rows.map((row) => el('li', { class: 'acct-row' },
        el('span', { class: `acct-dot tone-${row.tone}` }),
        el('span', { class: 'acct-key mono', text: `Account ${row.key}` }),
        row.primary ? el('span', { class: 'pill tag', text: 'primary' }) : null,
        el('span', { class: 'acct-state', text: row.text }))));
      await turn();
      void document.body.offsetHeight;
    }

    async function timed(fn, inputs, rounds = roundCount, perRound = perRoundCount) {
      const samples = [];
      for (let r = 0; r < rounds; r += 1) {
        const start = performance.now();
        for (let i = 0; i < perRound; i += 1) await fn(inputs[i % inputs.length]);
        samples.push((performance.now() - start) / perRound);
      }
      samples.sort((a, b) => a - b);
      return samples[Math.floor(samples.length / 2)];
    }

    // A turn is in both sides; its cost is measured and reported.
    const tick = await timed(async () => { await turn(); void document.body.offsetHeight; }, [0]);
    const markedBefore = [...pane.querySelectorAll('.acct-row')];
    const unchanged = await timed(poll, [status]);
    const rebuiltRows = [...pane.querySelectorAll('.acct-row')].filter((n, i) => n !== markedBefore[i]).length;
    const changed = await timed(poll, [synced, status]);
    const baseline = await timed(rebuild, [synced, status]);
    return { rows, tick, unchanged, changed, baseline, rebuiltRows };
  }, { roundCount: rounds(7), perRoundCount: rounds(20, 2) });

  const line = (name, ms) => `${name}${ms.toFixed(3)} ms  (${(ms / result.baseline).toFixed(2)}x)  goal <= ${GOAL}x  ${ms / result.baseline <= GOAL ? 'met' : 'NOT met'}`;
  console.log(`load: 3 profiles x 200 accounts; ${result.rows} rows on screen; an empty event-loop turn plus layout costs ${result.tick.toFixed(3)} ms`);
  console.log(`baseline, the 200 rows rebuilt with el:   ${result.baseline.toFixed(3)} ms`);
  console.log(line('re-render, every account synced again:   ', result.changed));
  console.log(line('re-render, nothing changed:              ', result.unchanged));
  console.log(`rows rebuilt by the polls that changed nothing: ${result.rebuiltRows}`);
} finally {
  await browser.close();
  await server.close();
}
