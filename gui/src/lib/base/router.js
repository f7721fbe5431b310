// The dashboard's hash router: one route per view, named in the location
// hash as "#/{route}". Back and forward come from the web view's own hash
// history. The routes (the first is the default) and the routed window are
// parameters, so the router runs headless.

/** The route a location hash names among `routes`; anything unknown is the first route. */
export function normalizeRoute(hash, routes) {
  let text = typeof hash === 'string' ? hash : '';
  if (text.startsWith('#')) text = text.slice(1);
  if (text.startsWith('/')) text = text.slice(1);
  const cut = text.search(/[?#]/);
  if (cut >= 0) text = text.slice(0, cut);
  const route = text.trim().toLowerCase();
  return routes.includes(route) ? route : routes[0];
}

/**
 * A router over `win`'s location hash and `routes`. `onRoute(next, prev)` runs on every
 * route change and once at start; navigating to the route already current
 * does nothing.
 */
export function createRouter(onRoute, { routes, win = globalThis.window }) {
  let current = null;

  function handle() {
    const next = normalizeRoute(win.location.hash, routes);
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
      const route = routes.includes(view) ? view : routes[0];
      if (normalizeRoute(win.location.hash, routes) === route) {
        handle();
      } else {
        win.location.hash = `#/${route}`;
      }
    },
    current: () => current,
  };
}
