// The Status view. The dashboard calls `renderStatus(ctx)` with its view
// context at each mount and places the returned node in the pane; the view
// keeps nothing across mounts. For now the view is an empty section.

import { el } from '../dom.js';

/** The view handle: `node`, plus optional `mount()` and `unmount()`. */
export function renderStatus() {
  return { node: el('section', { class: 'view view-status' }) };
}
