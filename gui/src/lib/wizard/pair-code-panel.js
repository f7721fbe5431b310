// The pairing code panel, shown while the member authorises this PC on the
// guild's connect page: the game's name twice, the code as a chip that
// copies itself, and a way to reopen the connect page. Used by the wizard's
// link step and by the minimal re-pair panel.

import { el, clear } from '../base/dom.js';
import { settleFocus } from '../base/focus-rule.js';
import { failingTo } from '../base/report-failure.js';

const COPY_HINT = 'Click to copy';
const COPIED_HINT = 'Copied!';
const COPIED_RESET_MS = 1600;

/**
 * Puts the text on the clipboard: the asynchronous clipboard first, then a
 * hidden text area and the copy command. Answers whether either worked.
 */
async function copyText(text, doc = document) {
  const clipboard = doc.defaultView?.navigator?.clipboard;
  if (clipboard && typeof clipboard.writeText === 'function') {
    try {
      await clipboard.writeText(text);
      return true;
    } catch {
      // fall through to the copy command
    }
  }
  const area = doc.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.top = '0';
  area.style.left = '0';
  area.style.opacity = '0';
  // Selecting the text area takes the focus; the member's place (the code
  // chip, for a keyboard user) gets it back afterwards.
  const focused = doc.activeElement;
  doc.body.appendChild(area);
  try {
    area.select();
    return doc.execCommand('copy') === true;
  } catch {
    return false;
  } finally {
    area.remove();
    if (focused && focused !== doc.body && typeof focused.focus === 'function') focused.focus();
  }
}

/**
 * Draws the code panel into `panel` and `actions` and opens the connect
 * page. `openUrl` is the bridge's; its failure is ignored.
 */
export function showPairCode({ panel, actions, label, code, verificationUrl, openUrl }) {
  const doc = panel.ownerDocument;
  const hint = el('span', { class: 'code-hint' }, COPY_HINT);
  const chip = el(
    'div',
    {
      class: 'code-chip',
      role: 'button',
      tabindex: 0,
    },
    // The chip is named by its own words ("Click to copy", the code), so a
    // member who says what they see reaches it by voice; the unseen tail
    // tells a screen reader what the code is for.
    hint,
    el('span', { class: 'code-text' }, code),
    el('span', { class: 'sr-only' }, `, the pairing code for ${label}`),
  );
  let resetTimer = null;

  async function copyCode() {
    if (!(await copyText(code, doc))) return; // the code stays on screen to be typed
    chip.classList.remove('copied');
    void chip.offsetWidth; // restart the highlight
    chip.classList.add('copied');
    hint.textContent = COPIED_HINT;
    if (resetTimer !== null) clearTimeout(resetTimer);
    resetTimer = setTimeout(() => {
      resetTimer = null;
      chip.classList.remove('copied');
      hint.textContent = COPY_HINT;
    }, COPIED_RESET_MS);
  }

  chip.addEventListener('click', () => { copyCode(); });
  chip.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ' || event.key === 'Spacebar') {
      event.preventDefault();
      copyCode();
    }
  });

  const open = () => {
    if (typeof verificationUrl !== 'string' || verificationUrl === '') return;
    Promise.resolve()
      .then(() => openUrl(verificationUrl))
      .catch(failingTo('pair: open connect page'));
  };

  const title = el('h1', {}, `Link ${label}`);
  clear(panel);
  panel.append(
    el('div', { class: 'pair-title' },
      title,
      el('span', { class: 'pill' }, label)),
    el('p', { class: 'muted' },
      'We opened the Connect page in your browser. Sign in with Discord and enter this code:'),
    chip,
    el('p', { class: 'muted' }, 'Waiting for you to authorize…'),
  );
  clear(actions);
  actions.append(el('button', { type: 'button', class: 'primary', onclick: open }, 'Reopen Connect page'));
  settleFocus(doc, { heading: title, announcer: doc.getElementById('announcer') });
  open();
  return { chip, copyCode };
}
