import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  accountsCardModel, chipsModel, connectModel, countUpFrames, figuresModel, folderCardModel, footerParts,
  isRepairMode, repairLead, statusLead,
} from '../../src/lib/views/status/status-view-model.js';
import { eraDoneToast, eraPanelModel, repairPanelModel } from '../../src/lib/views/status/status-panel-models.js';
import { formatStatus } from '../../src/lib/model/status-format.js';

const NOW = 1_800_000_000;
const opts = { nowSec: NOW };
const sv = (account, flavour = '_anniversary_', file = 'Quorvane.lua') =>
  `C:\\WoW\\${flavour}\\WTF\\Account\\${account}\\SavedVariables\\${file}`;

describe('the lead line', () => {
  test('repair mode: required by the daemon or started by the member', () => {
    assert.equal(isRepairMode({ repairRequired: true }, 'idle'), true);
    assert.equal(isRepairMode({ repairRequired: 1 }, 'idle'), false);
    assert.equal(isRepairMode(null, 'scanning'), true);
    assert.equal(isRepairMode(null, 'idle'), false);
    assert.deepEqual(repairLead('done'), { tone: 'ok', headline: 'Repair complete',
      subline: 'We can repair every supported game and account together.' });
    assert.equal(repairLead('confirm').headline, 'Game folder repair required');
    assert.equal(repairLead('confirm').tone, 'warn');
  });

  test('a top level that is ok but a reported account in error: the account takes the headline', () => {
    const status = {
      updatedAt: NOW, connected: true, lastSyncAt: NOW - 10, lastError: null,
      profiles: { anniversary: { accounts: {
        MAIN: { connected: true, lastSyncAt: NOW - 10 },
        ABC: { connected: false, lastError: 'upload refused', lastSyncAt: NOW - 900 },
      } } },
    };
    assert.deepEqual(statusLead(status, status, 'anniversary', opts),
      { tone: 'err', headline: 'Something needs a look', subline: 'Account ABC — The companion hit an error.',
        details: 'upload refused' });
  });

  test('an account no worse than the headline changes nothing; other profiles ignore the default\'s accounts', () => {
    const status = {
      updatedAt: NOW, connected: true, lastSyncAt: NOW - 10,
      profiles: { anniversary: { accounts: { ALT: { connected: true, lastSyncAt: NOW - 5 } } },
        classic_era: { connected: false } },
    };
    assert.equal(statusLead(status, status, 'anniversary', opts).headline, "You're all synced up");
    const bad = structuredClone(status);
    bad.profiles.anniversary.accounts.ALT = { lastError: 'boom', lastSyncAt: NOW - 5 };
    assert.equal(statusLead(bad, { connected: false, updatedAt: NOW }, 'classic_era', opts).headline, 'Not connected');
  });
});

describe('figures', () => {
  test('a missing status', () => {
    const f = figuresModel(null, opts);
    assert.deepEqual([f.lastSync, f.events, f.connected, f.cursor], ['never', 0, false, '—']);
  });
  test('values as shown', () => {
    const f = figuresModel({ connected: true, lastSyncAt: NOW - 120, eventsSyncedTotal: 12345, watermark: 0 }, opts);
    assert.deepEqual([f.lastSync, f.events, f.connected, f.cursor], ['2 minutes ago', 12345, true, '0']);
  });
  test('the connection figure agrees with the lead: never "Offline" while starting up', () => {
    const cases = [
      ['nothing reported yet (lead "Starting up…")', null, { tone: 'idle', text: 'Checking…' }],
      ['connected', { connected: true, updatedAt: NOW }, { tone: 'ok', text: 'Linked to guild' }],
      ['reported, not connected', { connected: false, updatedAt: NOW }, { tone: 'err', text: 'Offline' }],
    ];
    for (const [name, slice, expected] of cases) {
      assert.deepEqual(figuresModel(slice, opts).connection, expected, name);
      if (slice === null) assert.equal(statusLead(null, slice, 'anniversary', opts).headline, 'Starting up…');
    }
  });
});

describe('the connect offer', () => {
  const stale = formatStatus({ connected: true, lastSyncAt: NOW - 60, updatedAt: NOW - 700 }, opts);
  const cases = [
    ['unpaired default profile', formatStatus(null, opts), null, 'anniversary',
      { paired: false, icon: 'link', text: 'This companion isn’t linked to the guild yet.', primary: 'Link Anniversary (TBC)', secondary: null }],
    ['unpaired Classic Era', formatStatus({ connected: false }, opts), { paired: false }, 'classic_era',
      { paired: false, icon: 'link', text: 'Classic Era isn’t linked to the guild yet.', primary: 'Link Classic Era', secondary: null }],
    ['stale but connected and paired', stale, { paired: true }, 'anniversary',
      { paired: true, icon: 'alert', text: 'The companion isn’t connected right now.', primary: 'Reconnect', secondary: 'Re-pair Anniversary (TBC)' }],
    ['paired Classic Era offline', formatStatus({ connected: false }, opts), { paired: true }, 'classic_era',
      { paired: true, icon: 'alert', text: 'Classic Era isn’t connected right now.', primary: 'Reconnect', secondary: 'Re-pair Classic Era' }],
  ];
  for (const [name, formatted, config, profile, expected] of cases) {
    test(name, () => assert.deepEqual(connectModel(formatted, config, profile), expected));
  }
  test('connected with a degraded module: no offer', () => {
    const formatted = formatStatus({ connected: true, lastSyncAt: NOW, updatedAt: NOW, healthState: 'degraded',
      modules: { crafting: { enabled: true, healthy: false, lastError: { message: 'boom' } } } }, opts);
    assert.equal(formatted.badge, 'error');
    assert.equal(connectModel(formatted, { paired: true }, 'anniversary'), null);
  });
});

describe('the game folder and accounts cards', () => {
  test('folder card: flavour, account and path; "WoW" when the path does not parse; none without a path', () => {
    assert.deepEqual(folderCardModel({ savedVariablesPath: sv('MAIN') }),
      { pill: 'Anniversary (TBC)', account: 'Account MAIN', path: sv('MAIN') });
    assert.deepEqual(folderCardModel({ savedVariablesPath: 'D:\\odd\\Quorvane.lua' }),
      { pill: 'WoW', account: null, path: 'D:\\odd\\Quorvane.lua' });
    assert.equal(folderCardModel({}), null);
    assert.equal(folderCardModel(null), null);
  });

  test('one account: no card; two: "Accounts (2)", primary first, state and last sync', () => {
    const one = { savedVariablesPath: sv('MAIN') };
    assert.equal(accountsCardModel(one, null, 'anniversary', opts), null);
    const config = { profiles: { anniversary: { accounts: [{ savedVariablesPath: sv('MAIN') }, { savedVariablesPath: sv('ALT') }] } } };
    const status = { profiles: { anniversary: { accounts: { MAIN: { connected: true, lastSyncAt: NOW - 30 } } } } };
    assert.deepEqual(accountsCardModel(config, status, 'anniversary', opts), {
      heading: 'Accounts (2)',
      rows: [
        { id: 'MAIN', key: 'MAIN', tone: 'ok', primary: true, text: 'All good · 30 seconds ago' },
        { id: 'ALT', key: 'ALT', tone: 'idle', primary: false, text: 'Not yet reported' },
      ],
    });
  });
});

describe('chips and footer', () => {
  const cases = [
    [{ kind: 'available', latest: '0.3.0', installed: '0.2.69' }, ['Manage modules', 'Update available — v0.3.0'], ' · update available'],
    [{ kind: 'dev', latest: '0.3.0', installed: '0.2.69', isDev: true }, ['Manage modules', 'Developer build'], ' (dev) · developer build'],
    [{ kind: 'up-to-date', installed: '0.2.69' }, ['Manage modules', "You're up to date"], ' · up to date'],
    [{ kind: 'checking', installed: '0.2.69' }, ['Manage modules'], ''],
    [{ kind: 'error', installed: '0.2.69' }, ['Manage modules'], ''],
    [{ kind: 'unsupported', installed: '0.2.69' }, ['Manage modules'], ''],
  ];
  for (const [update, chips, footer] of cases) {
    test(update.kind, () => {
      assert.deepEqual(chipsModel(update).map((c) => c.text), chips);
      assert.deepEqual(footerParts({ daemonVersion: '1.4.2' }, update), { version: '1.4.2', rest: footer });
    });
  }
  test('the version falls back to the installed one, then a dash', () => {
    assert.deepEqual(footerParts(null, { kind: 'unknown', installed: '0.2.69' }), { version: '0.2.69', rest: '' });
    assert.deepEqual(footerParts({ daemonVersion: '' }, null), { version: '—', rest: '' });
  });
});

describe('count-up', () => {
  test('0 to 5 in five steps, 0 to 10000 in thirty, a lower number at once', () => {
    assert.deepEqual(countUpFrames(0, 5), [1, 2, 3, 4, 5]);
    const frames = countUpFrames(0, 10000);
    assert.equal(frames.length, 30);
    assert.equal(frames[0], 333);
    assert.equal(frames.at(-1), 10000);
    assert.deepEqual(countUpFrames(10, 4), [4]);
    assert.deepEqual(countUpFrames(7, 7), [7]);
  });
});

describe('the repair panel', () => {
  const cases = [
    ['idle', {}, 'Repair game and account folders', ['Repair all', 'Choose WoW folder']],
    ['scanning', {}, 'Checking every game and account', []],
    ['applying', {}, 'Repairing all game folders', []],
    ['verifying', {}, 'Restarting and checking capture', []],
    ['pairing', {}, 'One game still needs to be linked', []],
    ['done', {}, 'Repair complete', []],
    ['error', { error: 'WoW folder not found: E:/' }, 'Repair could not continue', ['Choose WoW folder', 'Try again']],
  ];
  for (const [step, extra, title, buttons] of cases) {
    test(step, () => {
      const model = repairPanelModel({ step, ...extra });
      assert.equal(model.title, title);
      assert.deepEqual(model.buttons.map((b) => b.label), buttons);
    });
  }
  test('confirm: the plan\'s copy, rows and details; error without a text', () => {
    const model = repairPanelModel({ step: 'confirm', plan: { summary: { profiles: { anniversary: { displayName: 'Anniversary (TBC)', accountCount: 2 } } },
      details: [{ profileId: 'anniversary', primaryPath: 'C:/x' }] } });
    assert.equal(model.copy, 'Found 2 accounts across 1 game. Every account will be repaired automatically.');
    assert.deepEqual(model.rows.map((r) => `${r.label}: ${r.detail}`), ['Anniversary (TBC): 2 accounts']);
    assert.deepEqual(model.details, ['Anniversary (TBC): C:/x']);
    assert.deepEqual(model.buttons.map((b) => [b.label, b.action]), [['Apply repair', 'apply'], ['Change WoW folder', 'browse']]);
    assert.equal(repairPanelModel({ step: 'error', error: '' }).copy, 'Choose your World of Warcraft folder and try again.');
  });
});

describe('the Classic Era panel', () => {
  const era = (a) => sv(a, '_classic_era_', 'QuorvaneEra.lua');
  test('confirm: counts, the fresh note, one line per account, the watch button', () => {
    const model = eraPanelModel({ step: 'confirm', list: [{ path: era('MAIN'), fresh: false }, { path: era('ALT'), fresh: true }] });
    assert.equal(model.text, 'Found Classic Era — watching all 2 accounts across 1 install.');
    assert.equal(model.note, 'The addon hasn’t run on some of these yet (expected on a first install) — we’ll get them ready.');
    assert.deepEqual(model.items, [
      { text: 'Classic Era — Account ', account: 'MAIN', fresh: false },
      { text: 'Classic Era — Account ', account: 'ALT', fresh: true },
    ]);
    assert.equal(model.button.label, "We'll watch all 2 accounts");
    const single = eraPanelModel({ step: 'confirm', list: [{ path: era('MAIN'), fresh: false }] });
    assert.equal(single.note, null);
    assert.equal(single.button.label, "We'll watch all 1 account");
  });
  test('the other states', () => {
    assert.equal(eraPanelModel({ step: 'idle' }).button.label, 'Add Classic Era');
    assert.equal(eraPanelModel({ step: 'detecting' }).text, 'Looking for your Classic Era install…');
    assert.equal(eraPanelModel({ step: 'saving' }).text, 'Setting up Classic Era…');
    assert.equal(eraPanelModel({ step: 'done' }), null);
    assert.equal(eraPanelModel({ step: 'empty' }).text, 'No Classic Era install found. Log into WoW Classic Era once on this PC, then try again.');
    assert.equal(eraPanelModel({ step: 'error' }).text, 'Something went wrong.');
    assert.equal(eraPanelModel({ step: 'error', error: 'disk full' }).button.label, 'Try again');
  });
  test('the done toast names skipped accounts', () => {
    assert.deepEqual(eraDoneToast([]), { text: 'Classic Era added — now connect it to the guild', tone: 'ok' });
    assert.deepEqual(eraDoneToast([era('ALT')]), { tone: 'err',
      text: "Classic Era added — couldn't prepare account ALT; skipped. Re-run setup later to add it." });
    assert.equal(eraDoneToast([era('A'), 'D:\\odd.lua']).text,
      "Classic Era added — couldn't prepare account A, D:\\odd.lua; skipped. Re-run setup later to add them.");
  });
});
