// The Modules view: the add-on modules of the selected game profile as the
// daemon's `addon-status` reports them, a switch per optional module that
// saves the complete selection and installs at once, a detail line with
// Reinstall, and the reconcile line under the list. The rules live in
// modules-view beside it; this file only draws and wires.

import { clear, el } from '../../base/dom.js';
import { iconSvg } from '../../base/icons.js';
import {
  SAVED_WITHOUT_FOLDER_TEXT,
  SETTINGS_KEPT_TEXT,
  buildModuleRowsFromStatus,
  detailParts,
  emptyListMessage,
  moduleSelection,
  reinstallOutcome,
  rowsForProfile,
  toggleOutcome,
  versionChip,
} from './modules-view.js';
import { ANNIVERSARY, configSliceFor, profileModulesPatch } from '../../model/profiles.js';
import { errorText } from '../../base/plain-values.js';
import { failingTo } from '../../base/report-failure.js';

const PLACEHOLDER_ROWS = 5;

/** Renders the view for the profile selected now; a tab switch re-mounts it. */
export function renderModules(ctx) {
  const { bridge } = ctx;
  const profile = ctx.getProfile() || ANNIVERSARY;
  const isDefault = profile === ANNIVERSARY;

  const list = el('ul', { class: 'mod-list', 'aria-label': 'Add-on modules' });
  const reconcile = el('p', { class: 'mod-reconcile', role: 'status', 'aria-live': 'polite' });
  const node = el('section', { class: 'view view-modules' }, list, reconcile);

  let rows = [];
  let addonsDir = null;
  let busy = false;
  let configured = true;
  let listed = false;
  let reconcileSet = false;
  const openDetails = new Set();
  const rowParts = new Map(); // id -> { chip, checkbox }

  function setReconcile(icon, text, tone = null) {
    reconcileSet = true;
    reconcile.className = `mod-reconcile${tone ? ` tone-${tone}` : ''}`;
    clear(reconcile).append(
      el('span', { class: 'mod-reconcile-ic', html: iconSvg(icon, 13) }),
      el('span', { text }),
    );
  }

  function drawChip(chip, row, pending = null) {
    const model = versionChip(row, pending);
    chip.className = `mod-chip chip-${model.tone}`;
    clear(chip);
    if (model.check) chip.append(el('span', { class: 'mod-chip-ic', html: iconSvg('circleCheck', 12) }));
    chip.append(el('span', { text: model.text }));
  }

  function detailLine(row) {
    return el(
      'div',
      { class: 'mod-detail', id: `mod-detail-${row.id}`, hidden: !openDetails.has(row.id) },
      detailParts(row).map((part) => {
        if (part.code !== undefined) return el('code', { class: 'mod-folder', text: part.code });
        if (part.version !== undefined) return el('span', { class: 'mono', text: part.version });
        if (part.muted !== undefined) return el('span', { class: 'muted', text: part.muted });
        if (part.reinstall) {
          return el('button', {
            type: 'button', class: 'link mod-reinstall', text: 'Reinstall', dataset: { focusKey: `mod-reinstall-${row.id}` }, onclick: () => void reinstall(row),
          });
        }
        return part.text;
      }),
    );
  }

  function rowItem(row) {
    const chip = el('span', { class: 'mod-chip' });
    drawChip(chip, row);
    const detail = detailLine(row);
    const chevron = el('span', { class: 'mod-chevron', html: iconSvg('chevron', 14) });
    const name = el(
      'button',
      {
        type: 'button',
        class: 'mod-name',
        dataset: { focusKey: `mod-name-${row.id}` },
        'aria-expanded': String(openDetails.has(row.id)),
        'aria-controls': detail.id,
        onclick: () => {
          const open = detail.hidden;
          detail.hidden = !open;
          name.setAttribute('aria-expanded', String(open));
          if (open) openDetails.add(row.id);
          else openDetails.delete(row.id);
        },
      },
      chevron,
      el('span', { class: 'mod-name-text', text: row.name }),
    );
    let checkbox = null;
    let toggle = null;
    if (row.distribution !== 'curseforge') {
      checkbox = el('input', {
        type: 'checkbox',
        'aria-label': row.name,
        // The list is drawn afresh after the install: focus goes to the
        // same module's new switch.
        dataset: { focusKey: `mod-switch-${row.id}` },
        disabled: !row.interactive,
        onchange: () => void onToggle(row, checkbox),
      });
      checkbox.checked = row.checked;
      toggle = el('label', { class: 'switch' }, checkbox, el('span', { class: 'switch-track', 'aria-hidden': 'true' }));
    }
    rowParts.set(row.id, { chip, checkbox });
    return el(
      'li',
      { class: `mod-row${row.interactive ? '' : ' locked'}`, dataset: { id: row.id } },
      el(
        'div',
        { class: 'mod-line' },
        el('div', { class: 'mod-main' }, name, row.desc ? el('p', { class: 'mod-desc', text: row.desc }) : null),
        row.badge ? el('span', { class: `badge badge-${row.badge.kind}`, text: row.badge.label }) : null,
        chip,
        toggle,
      ),
      detail,
    );
  }

  function render() {
    rowParts.clear();
    if (rows.length === 0) {
      const message = emptyListMessage({ profile, configured, listed });
      const link = message.link
        ? el('button', {
            type: 'button',
            class: 'link mod-empty-link',
            text: message.link,
            onclick: () => (message.action === 'status' ? ctx.navigate('status') : void load()),
          })
        : null;
      clear(list).append(el('li', { class: 'mod-empty' }, message.text, link));
      return;
    }
    clear(list).append(...rows.map(rowItem));
  }

  function placeholders() {
    clear(list).append(
      ...Array.from({ length: PLACEHOLDER_ROWS }, () =>
        el('li', { class: 'mod-row mod-ph', 'aria-hidden': 'true' }, el('span', { class: 'ph-line' }), el('span', { class: 'ph-pill' })),
      ),
    );
  }

  async function load() {
    try {
      await loadRows();
    } catch (error) {
      // A failed read (the config, the daemon) leaves the list unavailable
      // and Retry loads again; a fault in the view is said as well.
      failingTo('modules: load')(error);
      rows = [];
      listed = false;
      render();
    }
  }

  async function loadRows() {
    if (!isDefault) {
      const { config } = await ctx.latestRead();
      if (!configSliceFor(config, profile)) {
        configured = false;
        rows = [];
        render();
        return;
      }
      configured = true;
    }
    addonsDir = await ctx.resolveAddonsDir(profile);
    const answer = addonsDir ? await bridge.listAddonStatus(addonsDir, profile).catch(failingTo('modules: addon-status', [])) : [];
    listed = Array.isArray(answer) && answer.length > 0;
    rows = rowsForProfile(buildModuleRowsFromStatus(answer), profile);
    render();
    if (rows.length > 0 && !reconcileSet) setReconcile('circleCheck', SETTINGS_KEPT_TEXT);
  }

  async function installForProfile() {
    return bridge.installAddons({ addonsDir, profile });
  }

  async function saveSelection() {
    const selection = moduleSelection(rows);
    // Another profile's selection goes back inside the complete profiles
    // map, built on a config read that must not count a failure as empty.
    const config = isDefault ? null : await bridge.readConfigForUpdate();
    await bridge.writeConfig(profileModulesPatch(config, profile, selection));
  }

  async function onToggle(row, checkbox) {
    if (busy) {
      checkbox.checked = row.checked;
      return;
    }
    busy = true;
    try {
      if (!addonsDir) addonsDir = await ctx.resolveAddonsDir(profile);
      row.checked = checkbox.checked;
      const parts = rowParts.get(row.id);
      if (parts) drawChip(parts.chip, row, row.checked ? 'on' : 'off');
      setReconcile('refresh', `${row.checked ? 'Installing' : 'Removing'} ${row.name}…`);
      try {
        await saveSelection();
        if (!addonsDir) {
          setReconcile('info', SAVED_WITHOUT_FOLDER_TEXT);
        } else {
          const outcome = toggleOutcome(await installForProfile(), row, row.checked);
          setReconcile(outcome.icon, outcome.text, outcome.tone);
        }
      } catch (error) {
        setReconcile('alert', `Couldn't update ${row.name}: ${errorText(error)}`, 'err');
      }
    } finally {
      busy = false;
    }
    await load();
  }

  async function reinstall(row) {
    if (busy) return;
    busy = true;
    try {
      if (!addonsDir) addonsDir = await ctx.resolveAddonsDir(profile);
      if (!addonsDir) return;
      setReconcile('refresh', `Reinstalling ${row.name}…`);
      try {
        const outcome = reinstallOutcome(await installForProfile(), row.name);
        setReconcile(outcome.icon, outcome.text, outcome.tone);
      } catch (error) {
        setReconcile('alert', errorText(error), 'err');
      }
    } finally {
      busy = false;
    }
    await load();
  }

  return {
    node,
    mount() {
      placeholders();
      void load();
    },
    unmount() {},
  };
}
