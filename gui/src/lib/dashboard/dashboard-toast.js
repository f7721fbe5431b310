// The dashboard's transient toast at the foot of the pane. A newer toast
// replaces the older one and restarts the hide timer. It has nothing to do
// with the operating system's notifications.

import { clear, el } from '../base/dom.js';
import { iconSvg } from '../base/icons.js';
import { TOAST_MS } from './dashboard-state.js';

/** `show(msg, tone)` with tone `ok` (default) or `err`; `stop()` cancels a pending hide. */
export function createToast(toastEl, { win }) {
  let hideTimer = null;
  return {
    show(msg, tone = 'ok') {
      const kind = tone === 'err' ? 'err' : 'ok';
      if (hideTimer !== null) win.clearTimeout(hideTimer);
      toastEl.className = `toast tone-${kind}`;
      clear(toastEl).append(
        el('span', { class: 'toast-ic', html: iconSvg(kind === 'err' ? 'alert' : 'circleCheck', 15) }),
        el('span', { class: 'toast-msg', text: String(msg ?? '') }),
      );
      toastEl.hidden = false;
      hideTimer = win.setTimeout(() => {
        hideTimer = null;
        toastEl.hidden = true;
      }, TOAST_MS);
    },
    stop() {
      if (hideTimer !== null) win.clearTimeout(hideTimer);
    },
  };
}
