// The Updates view. The dashboard calls `renderUpdates(ctx)` with its view
// context at each mount and places the returned node in the pane; the view
// keeps nothing across mounts. For now the view is an empty section.

import { el } from '../dom.js';

/** The view handle: `node`, plus optional `mount()` and `unmount()`. */
export function renderUpdates() {
  return { node: el('section', { class: 'view view-updates' }) };
}
