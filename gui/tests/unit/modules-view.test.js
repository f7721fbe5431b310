import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  buildModuleRowsFromStatus,
  detailParts,
  emptyListMessage,
  moduleSelection,
  publicGuidanceText,
  reinstallOutcome,
  rowsForProfile,
  toggleOutcome,
  versionChip,
} from '../../src/lib/views/modules/modules-view.js';

const entry = (fields) => ({ kind: 'module', channel: 'stable', distribution: 'zevovevor', folder: `F_${fields.id}`, ...fields });

describe('rows from addon-status', () => {
  test('badge order: curseforge, required, coming soon, beta, alpha, then none', () => {
    const cases = [
      [{ distribution: 'curseforge', required: true, comingSoon: true, channel: 'beta' }, 'curseforge', 'CurseForge'],
      [{ required: true, comingSoon: true, channel: 'alpha' }, 'required', 'Required'],
      [{ comingSoon: true, channel: 'beta' }, 'coming-soon', 'Coming soon'],
      [{ channel: 'beta' }, 'beta', 'Beta'],
      [{ channel: 'alpha' }, 'alpha', 'Alpha'],
      [{ channel: 'stable' }, null, null],
      [{ channel: 'nightly', required: 'yes' }, null, null],  // only exactly true counts
    ];
    for (const [fields, kind, label] of cases) {
      const [row] = buildModuleRowsFromStatus([entry({ id: 'm', ...fields })]);
      assert.deepEqual(row.badge && [row.badge.kind, row.badge.label], kind && [kind, label], JSON.stringify(fields));
    }
  });

  test('checked, interactive and the other fields follow the entry', () => {
    const rows = buildModuleRowsFromStatus([
      entry({ id: 'req', required: true, selected: false }),
      entry({ id: 'soon', comingSoon: true, selected: true }),
      entry({ id: 'on', selected: true, installed: true, installedVersion: '1.4.0', bundled: true, desc: 'Does things' }),
      entry({ id: 'off', selected: 'true', flavor: 'era' }),
      entry({ id: 'cf', distribution: 'curseforge', selected: true }),
    ]);
    assert.deepEqual(rows.map((r) => [r.id, r.checked, r.interactive, r.flavor]), [
      ['req', true, false, 'tbc'],
      ['soon', false, false, 'tbc'],
      ['on', true, true, 'tbc'],
      ['off', false, true, 'era'],
      ['cf', true, false, 'tbc'],
    ]);
    assert.equal(rows[2].desc, 'Does things');
    assert.equal(rows[3].desc, null);
    assert.equal(rows[2].installedVersion, '1.4.0');
    assert.equal(rows[3].installedVersion, null);
    assert.equal(rows[0].distribution, 'zevovevor');
  });

  test('only module entries become rows; the core, unknown kinds, id-less and repeated ids do not', () => {
    const rows = buildModuleRowsFromStatus([
      { kind: 'core', id: 'core', name: 'Quorvane' },
      { kind: 'theme', id: 'dark' },
      entry({ id: 'a', name: 'First' }),
      { kind: 'module', name: 'No id' },
      'garbage', null, [1],
      entry({ id: 'a', name: 'Second' }),
      entry({ id: 'b' }),
    ]);
    assert.deepEqual(rows.map((r) => [r.id, r.name]), [['a', 'First'], ['b', 'b']]);
    assert.deepEqual(buildModuleRowsFromStatus({ modules: [] }), []);
    assert.deepEqual(buildModuleRowsFromStatus(null), []);
  });

  test('a profile gets its flavour: era for Classic Era, tbc for every other profile', () => {
    const rows = buildModuleRowsFromStatus([entry({ id: 't' }), entry({ id: 'e', flavor: 'era' }), entry({ id: 'x', flavor: 'retail' })]);
    assert.deepEqual(rowsForProfile(rows, 'classic_era').map((r) => r.id), ['e']);
    assert.deepEqual(rowsForProfile(rows, 'anniversary').map((r) => r.id), ['t', 'x']);
    assert.deepEqual(rowsForProfile(rows, 'some_new_game').map((r) => r.id), ['t', 'x']);
  });
});

describe('what a row shows', () => {
  const [required, soon, cfMissing, cfThere, plain, noVersion] = buildModuleRowsFromStatus([
    entry({ id: 'r', required: true, installed: true, installedVersion: '1.4.0', bundled: true }),
    entry({ id: 's', comingSoon: true, bundled: true }),
    entry({ id: 'c', distribution: 'curseforge' }),
    entry({ id: 'c2', distribution: 'curseforge', installed: true, installedVersion: '2.0' }),
    entry({ id: 'p', channel: 'beta', bundled: true }),
    entry({ id: 'n', installed: true, bundled: true }),
  ]);

  test('version chips', () => {
    assert.deepEqual(versionChip(required), { text: 'v1.4.0', tone: 'ok', check: true });
    assert.deepEqual(versionChip(noVersion), { text: 'Installed', tone: 'ok', check: true });
    assert.deepEqual(versionChip(soon), { text: '—', tone: 'muted', check: false });
    assert.deepEqual(versionChip(cfMissing), { text: 'Install with CurseForge', tone: 'muted', check: false });
    assert.deepEqual(versionChip(plain), { text: 'Not installed', tone: 'muted', check: false });
    assert.equal(versionChip(plain, 'on').text, 'Installing…');
    assert.equal(versionChip(required, 'off').text, 'Removing…');
  });

  // ‹…› marks what the monospace face shows: the folder and the version.
  const mono = (value) => (value === undefined ? undefined : `‹${value}›`);
  const flat = (parts) => parts.map((p) => p.text ?? mono(p.code) ?? mono(p.version) ?? p.muted ?? (p.reinstall ? '[Reinstall]' : '')).join('');

  test('detail lines', () => {
    assert.equal(flat(detailParts(required)), 'Folder ‹F_r› · channel required · installed ‹v1.4.0› · [Reinstall]');
    assert.equal(flat(detailParts(noVersion)), 'Folder ‹F_n› · channel stable · installed ‹v—› · [Reinstall]');
    assert.equal(flat(detailParts(plain)), 'Folder ‹F_p› · channel beta · not installed');
    assert.equal(flat(detailParts(cfThere)),
      'Folder ‹F_c2› · channel curseforge · installed ‹v2.0› · updates through CurseForge · not in this release yet');
  });

  test('the selection holds every interactive row, never just the one that changed', () => {
    const rows = buildModuleRowsFromStatus([
      entry({ id: 'r', required: true }), entry({ id: 'a', selected: true }), entry({ id: 'b' }),
      entry({ id: 's', comingSoon: true }), entry({ id: 'c', distribution: 'curseforge' }),
    ]);
    rows[1].checked = false;
    assert.deepEqual(moduleSelection(rows), { a: false, b: false });
  });
});

describe('install outcomes', () => {
  test('guidance keeps only CurseForge folders, trimmed, once each, in order', () => {
    assert.equal(publicGuidanceText([
      { provider: 'CurseForge', folder: ' MeterBridge ' },
      { provider: 'Wago', folder: 'WagoThing' },
      { provider: 'curseforge', folder: 'lowercase' },
      { provider: 'CurseForge', folder: 'Other' },
      { provider: 'CurseForge', folder: 'MeterBridge' },
      { provider: 'CurseForge', folder: '   ' },
      { provider: 'CurseForge', folder: 7 },
    ]), 'Install or update with CurseForge: MeterBridge, Other');
    assert.equal(publicGuidanceText([{ provider: 'Wago', folder: 'X' }]), '');
    assert.equal(publicGuidanceText({ provider: 'CurseForge', folder: 'X' }), '');
  });

  test('a switch: the line speaks of the switched module only', () => {
    const buffs = { name: 'World Buffs', folder: 'Q_WB' };
    const meter = { name: 'Meter Bridge', folder: 'QMeter' };
    const curse = [{ provider: 'CurseForge', folder: 'QMeter' }];
    const kept = ' · settings are kept even when you turn one off';
    const cases = [
      ['an error', { error: 'disk full' }, buffs, true, { icon: 'alert', text: "Couldn't update World Buffs: disk full", tone: 'err' }],
      ['installed beside other folders and another module\'s guidance', { installed: ['Quorvane', 'Q_Craft', 'Q_WB'], publicGuidance: curse },
        buffs, true, { icon: 'circleCheck', text: `Installed World Buffs${kept}`, tone: 'ok' }],
      ['removed', { installed: ['Quorvane'], removed: ['Q_WB'] }, buffs, false, { icon: 'circleCheck', text: `Removed World Buffs${kept}`, tone: 'ok' }],
      ['on, nothing to do', { installed: [], removed: [] }, buffs, true, { icon: 'circleCheck', text: `World Buffs is on${kept}`, tone: 'ok' }],
      ['off, another folder removed', { removed: ['Q_Craft'] }, buffs, false, { icon: 'circleCheck', text: `World Buffs is off${kept}`, tone: 'ok' }],
      ['the switched module is a CurseForge one', { installed: [], publicGuidance: curse }, meter, true,
        { icon: 'info', text: 'Install or update with CurseForge: QMeter', tone: null }],
    ];
    for (const [name, result, row, on, expected] of cases) assert.deepEqual(toggleOutcome(result, row, on), expected, name);
  });

  test('a reinstall: error text, guidance, or reinstalled', () => {
    assert.deepEqual(reinstallOutcome({ error: 'AddOns folder not found: D' }, 'Crafting'),
      { icon: 'alert', text: 'AddOns folder not found: D', tone: 'err' });
    assert.equal(reinstallOutcome({ installed: [] }, 'Crafting').text, 'Reinstalled Crafting');
  });

  test('the empty-list message', () => {
    assert.deepEqual(emptyListMessage({ profile: 'classic_era', configured: false, listed: false }),
      { text: 'Classic Era isn’t set up yet. ', link: 'Set it up on Status', action: 'status' });
    assert.deepEqual(emptyListMessage({ profile: 'classic_era', configured: true, listed: true }),
      { text: 'No Classic Era modules in this release yet.', link: null, action: null });
    for (const args of [{ profile: 'classic_era', configured: true, listed: false }, { profile: 'anniversary', configured: true, listed: true }]) {
      assert.equal(emptyListMessage(args).action, 'retry');
      assert.equal(emptyListMessage(args).text, 'Module list unavailable — the companion may not be running. ');
    }
  });
});
