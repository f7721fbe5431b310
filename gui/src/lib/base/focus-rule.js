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
