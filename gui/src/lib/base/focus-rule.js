// The page's one rule for focus after an action: focus stays on the control
// that was used while that control is still on the page; when the action
// replaced it (a wizard step moved on, a panel was redrawn), focus moves to
// the new content's heading, made focusable for that, and the heading's text
// is announced through the page's live region. Focus is never left on the
// page body, where a keyboard or screen-reader member would lose their place.

/** Whether focus has been lost: on the body, nowhere, or on a removed node. */
export function focusLost(doc) {
  const active = doc.activeElement;
  return !active || active === doc.body || active === doc.documentElement || !active.isConnected;
}

/**
 * Applies the rule after new content was drawn. `heading` is the new
 * content's heading; `announcer` (optional) the live region that speaks it;
 * `used` (optional) the control the action came from: while it is still on
 * the page and focus is not elsewhere, it gets focus back. Answers where
 * focus went: 'kept', 'used' or 'heading'.
 */
export function settleFocus(doc, { heading, announcer = null, used = null }) {
  if (!focusLost(doc)) return 'kept';
  if (used && used.isConnected && !used.disabled && !used.closest('[hidden]')) {
    used.focus();
    if (doc.activeElement === used) return 'used';
  }
  if (!heading || !heading.isConnected) return 'kept';
  if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
  heading.focus({ preventScroll: false });
  if (announcer) {
    // A live region speaks a change of its text; clearing first makes the
    // same heading twice in a row (a Retry) speak again.
    announcer.textContent = '';
    announcer.textContent = heading.textContent;
  }
  return 'heading';
}

/** Whether `el` can take focus now: on the page, enabled and not hidden. */
function usable(el) {
  return el.isConnected && !el.disabled && !el.closest('[hidden], [inert]')
    && (typeof el.checkVisibility !== 'function' || el.checkVisibility());
}

/** The first visible heading inside `el`, or null. */
function headingIn(el) {
  for (const heading of el.querySelectorAll('h1, h2, h3, h4, h5, h6')) {
    if (typeof heading.checkVisibility !== 'function' || heading.checkVisibility()) return heading;
  }
  return null;
}

/**
 * Keeps the rule over a region whose content is redrawn by actions and by
 * the daemon's news (the dashboard): it remembers the control that last had
 * focus inside `root`, and when a change of the region takes that control
 * away, focus goes to
 *  - its redrawn twin, the control carrying the same `data-focus-key`
 *    (a module's switch drawn afresh after its install);
 *  - back to the control itself once it is usable again, when it was only
 *    disabled while its work ran (a dialog that was cancelled);
 *  - otherwise the heading of the nearest part that survived the change,
 *    announced through `announcer` (`fallbackHeading` when none did).
 * Focus that the member moved to the body themselves (a click on empty
 * space) is left alone. Returns { stop() }.
 */
export function createFocusGuard(root, { announcer = null, fallbackHeading = null } = {}) {
  const doc = root.ownerDocument;
  const view = doc.defaultView;
  let last = null; // { el, key, ancestors, stranded }

  function onFocusIn(event) {
    const el = event.target;
    const ancestors = [];
    for (let up = el.parentElement; up && up !== root; up = up.parentElement) ancestors.push(up);
    ancestors.push(root);
    last = { el, key: el.dataset?.focusKey ?? null, ancestors, stranded: false };
  }

  function settle() {
    if (!last) return;
    const { el } = last;
    const active = doc.activeElement;
    // Focus elsewhere than the remembered control is the member's own move.
    if (!focusLost(doc) && active !== el) return;
    if (usable(el)) {
      if (active === el) return;
      if (last.stranded) {
        last.stranded = false;
        el.focus();
      }
      return;
    }
    if (active === el && el.isConnected && el.disabled) {
      // Disabled while its work runs: the engine takes focus from it at
      // its next frame, and it gets focus back when it is usable again.
      last.stranded = true;
      return;
    }
    const twin = last.key ? root.querySelector(`[data-focus-key="${view.CSS.escape(last.key)}"]`) : null;
    if (twin && twin !== el && usable(twin)) {
      twin.focus();
      return;
    }
    if (el.isConnected && el.disabled && !el.closest('[hidden], [inert]')) {
      last.stranded = true;  // focus comes back when its work is over
      return;
    }
    const survivor = last.ancestors.find((up) => up.isConnected);
    let heading = null;
    for (let up = survivor; up && !heading; up = up === root ? null : up.parentElement) heading = headingIn(up);
    const target = heading ?? fallbackHeading;
    if (!target || !target.isConnected) return;
    if (!target.hasAttribute('tabindex')) target.setAttribute('tabindex', '-1');
    target.focus();
    if (announcer) {
      announcer.textContent = '';
      announcer.textContent = target.textContent;
    }
  }

  const observer = new view.MutationObserver(settle);
  observer.observe(root, { childList: true, subtree: true, attributes: true, attributeFilter: ['disabled', 'hidden', 'inert'] });
  root.addEventListener('focusin', onFocusIn);
  return {
    /** Applies the rule now (after a change the observer cannot see). */
    settle,
    stop() {
      observer.disconnect();
      root.removeEventListener('focusin', onFocusIn);
      last = null;
    },
  };
}
