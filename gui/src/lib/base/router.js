// The dashboard's hash router: one route per view, named in the location
// hash as "#/{route}". Back and forward come from the web view's own hash
// history. The routed window is a parameter, so the router runs headless.

export const ROUTES = Object.freeze(['status', 'modules', 'updates', 'settings', 'about']);
const DEFAULT_ROUTE = 'status';

/** The route a location hash names; anything unknown is the default route. */
export function normalizeRoute(hash) {
  let text = typeof hash === 'string' ? hash : '';
  if (text.startsWith('#')) text = text.slice(1);
  if (text.startsWith('/')) text = text.slice(1);
  const cut = text.search(/[?#]/);
  if (cut >= 0) text = text.slice(0, cut);
  const route = text.trim().toLowerCase();
  return ROUTES.includes(route) ? route : DEFAULT_ROUTE;
}

/**
 * A router over `win`'s location hash. `onRoute(next, prev)` runs on every
 * route change and once at start; navigating to the route already current
 * does nothing.
 */
export function createRouter(onRoute, { win = globalThis.window } = {}) {
  let current = null;

  function handle() {
    const next = normalizeRoute(win.location.hash);
    if (next === current) return;
    const prev = current;
    current = next;
    onRoute(next, prev);
  }

  return {
    start() {
      win.addEventListener('hashchange', handle);
      handle();
    },
    stop() {
      win.removeEventListener('hashchange', handle);
    },
    navigate(view) {
      const route = ROUTES.includes(view) ? view : DEFAULT_ROUTE;
      if (normalizeRoute(win.location.hash) === route) {
        handle();
      } else {
        win.location.hash = `#/${route}`;
      }
    },
    current: () => current,
  };
}
