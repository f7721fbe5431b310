// The dashboard's frame: the rail with its five items, the brand, the status
// dot and the update pip; the pane's header with its dot, title and game tab
// strip; the pane body the active view fills; and the toast element. It draws
// what it is told and decides nothing.

import { clear, el } from '../base/dom.js';
import { iconSvg } from '../base/icons.js';
import { railItemName, tabButtonModel, tabKeyTarget } from './dashboard-state.js';
import { VIEWS } from './view-table.js';

/**
 * Builds the frame into `rootEl`, emptying it first. `onNavigate(route)` is
 * called by a rail click, `onSelectTab(profile)` by a tab click.
 */
export function buildDashboardFrame(rootEl, { onNavigate, onSelectTab }) {
  const railItems = VIEWS.map((view) =>
    el(
      'button',
      {
        type: 'button',
        class: 'rail-item',
        dataset: { id: view.id },
        title: view.label,
        'aria-label': view.label,
        onclick: () => onNavigate(view.id),
      },
      el('span', { class: 'rail-ic', html: iconSvg(view.icon, 19) }),
      el('span', { class: 'rail-label', text: view.label }),
      view.id === 'status' ? el('span', { class: 'rail-dot' }) : null,
      view.id === 'updates' ? el('span', { class: 'rail-pip' }) : null,
    ),
  );
  const statusItem = railItems.find((item) => item.dataset.id === 'status');
  const updatesItem = railItems.find((item) => item.dataset.id === 'updates');
  const railDot = statusItem.querySelector('.rail-dot');
  let dotTone = null; // the tone the dots show, once set
  const railPip = updatesItem.querySelector('.rail-pip');
  const labelOf = (id) => VIEWS.find((view) => view.id === id).label;
  const rail = el(
    'nav',
    { class: 'rail', 'aria-label': 'Sections' },
    el(
      'div',
      { class: 'brand' },
      el('span', { class: 'brand-mark', html: iconSvg('link', 17) }),
      el('b', { class: 'brand-word', text: 'Zevovevor' }),
    ),
    railItems,
  );
  const hdDot = el('span', { class: 'hd-dot' });
  const title = el('h1', { class: 'hd-title', text: 'Status' });
  const tabStrip = el('div', { class: 'hd-tabs', role: 'tablist', 'aria-label': 'Game', hidden: true });
  tabStrip.addEventListener('keydown', (event) => {
    const tabs = [...tabStrip.querySelectorAll('[role="tab"]')];
    const at = tabs.indexOf(event.target);
    const to = tabKeyTarget(event.key, at, tabs.length);
    if (at < 0 || to === null) return;
    event.preventDefault();
    tabs[to].focus();
    if (to !== at) onSelectTab(tabs[to].dataset.profile);
  });
  const body = el('div', { class: 'pane-body' });
  const toastEl = el('div', { class: 'toast', role: 'status', 'aria-live': 'polite', hidden: true });
  // Speaks where focus went when an action took away the control used.
  const announcerEl = el('p', { class: 'sr-only', role: 'status', 'aria-live': 'polite' });
  const pane = el(
    'div',
    { class: 'pane' },
    el('header', { class: 'pane-hd' }, hdDot, title, tabStrip),
    body,
    toastEl,
    announcerEl,
  );
  const shell = el('div', { class: 'shell' }, rail, pane);
  clear(rootEl).append(shell);

  return {
    toastEl,
    shellEl: shell,
    announcerEl,
    titleEl: title,

    /** Marks the requested route's rail item and titles the pane. */
    markRoute(route, label) {
      for (const item of railItems) {
        const on = item.dataset.id === route;
        item.classList.toggle('on', on);
        if (on) item.setAttribute('aria-current', 'page');
        else item.removeAttribute('aria-current');
      }
      title.textContent = label;
    },

    /**
     * Puts a view's node in the pane body in place of the old one; with
     * `atTop` the pane scrolls back to its top, which a swap of content alone
     * does not do.
     */
    showNode(node, { atTop = false } = {}) {
      clear(body).append(node);
      if (atTop) body.scrollTop = 0;
    },

    /** Colours the rail dot and the header dot (every poll; only a change touches them). */
    setDotTone(tone) {
      if (tone === dotTone) return;
      dotTone = tone;
      railDot.className = `rail-dot tone-${tone}`;
      hdDot.className = `hd-dot tone-${tone}`;
      statusItem.setAttribute('aria-label', railItemName(labelOf('status'), { tone }));
    },

    /** Lights the Updates pip, or puts it out. */
    setUpdatePip(on) {
      railPip.classList.toggle('show', on);
      updatesItem.setAttribute('aria-label', railItemName(labelOf('updates'), { updateAvailable: on }));
    },

    /**
     * Draws the game tabs; the strip is hidden when there are none. A tab
     * list in the standard keyboard form: one Tab stop (the chosen tab),
     * the arrow keys and Home/End move along the strip and choose.
     */
    renderTabs(tabs, selected) {
      const doc = tabStrip.ownerDocument;
      const hadFocus = tabStrip.contains(doc.activeElement);
      tabStrip.hidden = tabs.length === 0;
      const buttons = tabs.map((tab) => {
        const model = tabButtonModel(tab, selected);
        return el('button', {
          type: 'button',
          class: model.className,
          role: 'tab',
          'aria-selected': String(model.selected),
          tabindex: model.selected ? '0' : '-1',
          dataset: { profile: model.profile },
          title: model.title,
          text: model.text,
          onclick: () => onSelectTab(model.profile),
        });
      });
      clear(tabStrip).append(...buttons);
      // Redrawn after a choice: focus stays on the strip, on the chosen tab.
      if (hadFocus) (buttons.find((b) => b.tabIndex === 0) ?? buttons[0])?.focus();
    },
  };
}
