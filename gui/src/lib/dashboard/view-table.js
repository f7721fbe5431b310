// The dashboard's views in rail order, written once: the route id (also the
// location hash), the label (rail, tooltip, title), the rail icon and the
// render function. The router's routes, the rail, the title and the Ctrl+1-5
// shortcuts all come from this table.

import { renderAbout } from '../views/about/about.js';
import { renderModules } from '../views/modules/modules.js';
import { renderSettings } from '../views/settings/settings.js';
import { renderStatus } from '../views/status/status.js';
import { renderUpdates } from '../views/updates/updates.js';

export const VIEWS = Object.freeze([
  Object.freeze({ id: 'status', label: 'Status', icon: 'activity', render: renderStatus }),
  Object.freeze({ id: 'modules', label: 'Modules', icon: 'puzzle', render: renderModules }),
  Object.freeze({ id: 'updates', label: 'Updates', icon: 'refresh', render: renderUpdates }),
  Object.freeze({ id: 'settings', label: 'Settings', icon: 'settings', render: renderSettings }),
  Object.freeze({ id: 'about', label: 'About', icon: 'info', render: renderAbout }),
]);

/** The route ids in rail order; the first is the default route. */
export const VIEW_IDS = Object.freeze(VIEWS.map((view) => view.id));

/** The view row of a route; an unknown id falls back to the first row. */
export function viewFor(route) {
  return VIEWS.find((view) => view.id === route) ?? VIEWS[0];
}
