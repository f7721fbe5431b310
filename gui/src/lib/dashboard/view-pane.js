// The pane's one mounted view: unmount the old one, render the route's view
// from the view table with the view context, put its node in the pane, mount
// it. A view that throws while mounting or unmounting never stops the
// dashboard.

import { viewFor } from './view-table.js';
import { reportFailure } from '../base/report-failure.js';

/** `frame` draws the route's title and node; `getCtx()` is the view context. */
export function createViewPane(frame, getCtx) {
  let active = null; // { route, handle }

  function unmountActive() {
    if (!active || typeof active.handle.unmount !== 'function') return;
    try {
      active.handle.unmount();
    } catch (error) {
      // The old view goes either way, with a trace.
      reportFailure('view unmount', error);
    }
  }

  function show(route) {
    unmountActive();
    const view = viewFor(route);
    // Another view opens at its top; the same one mounted afresh keeps its
    // place. The first view of a new pane is at its top already: scrolling it
    // there would only make the engine lay out a page that may be hidden.
    const another = active !== null && active.route !== view.id;
    frame.markRoute(route, view.label);
    const handle = view.render(getCtx());
    frame.showNode(handle.node, { atTop: another });
    active = { route: view.id, handle };
    if (typeof handle.mount === 'function') {
      try {
        handle.mount();
      } catch (error) {
        reportFailure('view mount', error);
      }
    }
  }

  return {
    show,
    /** Mounts the active view afresh (a new profile, a repair request). */
    remount() {
      if (active) show(active.route);
    },
    activeRoute: () => active?.route ?? null,
    unmount: unmountActive,
  };
}
