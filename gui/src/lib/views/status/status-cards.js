// The Status view's panels and cards drawn from their models
// (status-view-model, status-panel-models beside it). Each function fills one
// container; the view decides when a container is drawn again. Text from
// files and the daemon always goes in as text.

import { clear, el, pathChildren } from '../../base/dom.js';
import { iconSvg } from '../../base/icons.js';

const BUSY_ICONS = new Set(['refresh']);

function icon(name, size, extra = '') {
  const spin = BUSY_ICONS.has(name) && extra === 'busy' ? ' spin' : '';
  return el('span', { class: `panel-ic${spin}`, html: iconSvg(name, size) });
}

function buttonRow(buttons, onAction) {
  if (!buttons || buttons.length === 0) return null;
  return el('div', { class: 'panel-actions' }, buttons.map((b) => el('button', {
    type: 'button',
    class: b.primary ? 'primary' : null,
    dataset: { action: b.action, focusKey: b.action },
    onclick: () => onAction(b.action),
  }, b.label)));
}

/** The repair panel: title with its icon, copy, the plan's rows and details, buttons. */
export function drawRepairPanel(node, model, onAction) {
  const busy = model.buttons.length === 0 && model.icon === 'refresh' ? 'busy' : '';
  clear(node).append(
    el('div', { class: `panel-title${model.tone ? ` tone-${model.tone}` : ''}` },
      icon(model.icon, 18, busy), el('h3', { text: model.title })),
    el('p', { class: 'panel-copy', text: model.copy }),
  );
  if (model.rows && model.rows.length > 0) {
    node.append(el('ul', { class: 'repair-rows' }, model.rows.map((row) => el('li', {},
      el('span', { class: 'repair-game', text: row.label }),
      el('span', { class: 'repair-count', text: row.detail })))));
  }
  if (model.details && model.details.length > 0) {
    node.append(el('details', { class: 'repair-details' },
      el('summary', {}, el('span', { class: 'chev', html: iconSvg('chevron', 14) }), 'Technical details'),
      el('div', { class: 'repair-detail-lines' }, model.details.map((line) => el('div', { class: 'mono', text: line })))));
  }
  const actions = buttonRow(model.buttons, onAction);
  if (actions) node.append(actions);
}

/** The Classic Era panel for one flow state (null empties it). */
export function drawEraPanel(node, model, onAction) {
  clear(node);
  if (!model) return;
  const busy = !model.button && model.icon === 'refresh' ? 'busy' : '';
  node.append(el('div', { class: 'panel-line' }, icon(model.icon, 18, busy), el('p', { text: model.text })));
  if (model.note) node.append(el('p', { class: 'muted', text: model.note }));
  if (model.items && model.items.length > 0) {
    node.append(el('ul', { class: 'era-list' }, model.items.map((item) => el('li', {},
      el('span', { text: item.text }),
      item.account ? el('span', { class: 'mono', text: item.account }) : null,
      item.fresh ? el('span', { class: 'muted', text: ' (new)' }) : null))));
  }
  if (model.button) node.append(buttonRow([model.button], onAction));
}

/**
 * The connect offer. `onLink()` runs the re-pair; the Reconnect button is
 * handed to `onReconnect(button)`, which manages its busy state.
 */
export function drawConnectPanel(node, model, { onLink, onReconnect }) {
  clear(node);
  const actions = el('div', { class: 'panel-actions' });
  if (model.paired) {
    const reconnect = el('button', { type: 'button', class: 'primary', dataset: { action: 'reconnect', focusKey: 'reconnect' } }, model.primary);
    reconnect.addEventListener('click', () => onReconnect(reconnect));
    actions.append(reconnect,
      el('button', { type: 'button', dataset: { action: 'repair-link', focusKey: 'link' }, onclick: onLink }, model.secondary));
  } else {
    actions.append(el('button', { type: 'button', class: 'primary', dataset: { action: 'link', focusKey: 'link' }, onclick: onLink }, model.primary));
  }
  node.append(el('div', { class: 'panel-line' }, icon(model.icon, 18), el('p', { text: model.text })), actions);
}

/** The game folder card: flavour pill, account, the path, Change and Open folder. */
export function drawFolderCard(node, model, { onChange, onOpen }) {
  clear(node).append(
    el('div', { class: 'folder-head' },
      el('span', { class: 'pill', text: model.pill }),
      model.account ? el('span', { class: 'folder-account', text: model.account }) : null),
    el('div', { class: 'folder-path mono' }, pathChildren(model.path)),
    el('div', { class: 'folder-actions' },
      el('button', { type: 'button', class: 'link', dataset: { action: 'change' }, onclick: onChange },
        el('span', { class: 'btn-ic', html: iconSvg('refresh', 14) }), 'Change'),
      el('button', { type: 'button', class: 'link', dataset: { action: 'open-folder' }, onclick: onOpen },
        el('span', { class: 'btn-ic', html: iconSvg('folder', 14) }), 'Open folder')),
  );
}

/** One account row; `updateAccountRow` keeps it current without rebuilding it. */
export function buildAccountRow(row) {
  const dot = el('span', { class: `acct-dot tone-${row.tone}` });
  const state = el('span', { class: 'acct-state', text: row.text });
  const node = el('li', { class: 'acct-row' },
    dot,
    el('span', { class: 'acct-key mono', text: `Account ${row.key}` }),
    row.primary ? el('span', { class: 'pill tag', text: 'primary' }) : null,
    state);
  node.__parts = { dot, state };
  return node;
}

export function updateAccountRow(node, row) {
  const { dot, state } = node.__parts;
  const cls = `acct-dot tone-${row.tone}`;
  if (dot.className !== cls) dot.className = cls;
  if (state.textContent !== row.text) state.textContent = row.text;
}

/** The chips row: Modules always, the update chip when there is news. */
export function drawChips(node, chips, navigate) {
  clear(node).append(...chips.map((chip) => el('button', {
    type: 'button',
    class: `status-chip${chip.tone ? ` status-chip-${chip.tone}` : ''}`,
    dataset: { chip: chip.id },
    onclick: () => navigate(chip.route),
  },
  el('span', { class: 'btn-ic', html: iconSvg(chip.icon, 15) }),
  el('span', { text: chip.text }),
  chip.arrow ? el('span', { class: 'btn-ic status-chip-arrow', html: iconSvg('arrowRight', 14) }) : null)));
}
