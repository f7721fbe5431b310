// The Modules view: the add-on modules of the selected game profile as the
// daemon's `addon-status` reports them, a switch per optional module that
// saves the complete selection and installs at once, a detail line with
// Reinstall, and the reconcile line under the list. The rules live in
// modules-view beside it and the load, save and install in modules-flow;
// this file only draws and wires.

import { clear, el } from '../../base/dom.js';
import { iconSvg } from '../../base/icons.js';
import { detailParts, versionChip } from './modules-view.js';
import { createModulesFlow } from './modules-flow.js';
import { ANNIVERSARY } from '../../model/profiles.js';

const PLACEHOLDER_ROWS = 5;

/** Renders the view for the profile selected now; a tab switch re-mounts it. */
export function renderModules(ctx) {
  const { bridge } = ctx;
  const profile = ctx.getProfile() || ANNIVERSARY;

  const list = el('ul', { class: 'mod-list', 'aria-label': 'Add-on modules' });
  const reconcile = el('p', { class: 'mod-reconcile', role: 'status', 'aria-live': 'polite' });
  const node = el('section', { class: 'view view-modules' }, list, reconcile);

  const openDetails = new Set();
  const rowParts = new Map(); // id -> { chip, checkbox }

  function drawReconcile({ icon, text, tone }) {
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
            type: 'button', class: 'link mod-reinstall', text: 'Reinstall', dataset: { focusKey: `mod-reinstall-${row.id}` }, onclick: () => void flow.reinstall(row),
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
        onchange: () => void flow.toggle(row, checkbox.checked),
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

  function drawList(rows, message) {
    rowParts.clear();
    if (message) {
      const link = message.link
        ? el('button', {
            type: 'button',
            class: 'link mod-empty-link',
            text: message.link,
            onclick: () => (message.action === 'status' ? ctx.navigate('status') : void flow.load()),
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

  const flow = createModulesFlow({
    profile,
    latestRead: ctx.latestRead,
    resolveAddonsDir: ctx.resolveAddonsDir,
    listAddonStatus: bridge.listAddonStatus,
    installAddons: bridge.installAddons,
    readConfigForUpdate: bridge.readConfigForUpdate,
    writeConfig: bridge.writeConfig,
    drawList,
    drawReconcile,
    drawPending: (row, pending) => {
      const parts = rowParts.get(row.id);
      if (parts) drawChip(parts.chip, row, pending);
    },
    putBack: (row) => {
      const parts = rowParts.get(row.id);
      if (parts?.checkbox) parts.checkbox.checked = row.checked;
    },
  });

  return {
    node,
    mount() {
      placeholders();
      void flow.load();
    },
    unmount() {},
  };
}
