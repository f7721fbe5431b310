// The About view. The dashboard calls `renderAbout(ctx)` with its view
// context at each mount and places the returned node in the pane; the view
// keeps nothing across mounts. For now the view is an empty section.

import { el } from '../dom.js';

/** The view handle: `node`, plus optional `mount()` and `unmount()`. */
export function renderAbout() {
  return { node: el('section', { class: 'view view-about' }) };
}
