// The Settings view: the guild connection, the game folder and the one-step
// repair, starting at logon, the add-ons, diagnostics, a collapsed Advanced
// part (update channel, server) and the danger zone's two-step uninstall.
// Built afresh from config.json at every mount; each action answers inline
// or through the toast, and none leaves a button disabled.

import { clear, el } from '../../base/dom.js';
import { iconSvg } from '../../base/icons.js';
import { settleFocus } from '../../base/focus-rule.js';
import { configSliceFor, profileLabel } from '../../model/profiles.js';
import { errorText, isObject } from '../../base/plain-values.js';
import { formatWowPath } from '../../model/wow-path.js';
import { UNINSTALLING_TEXT, UNINSTALL_OFFER, removedScreen } from '../../model/uninstall-texts.js';
const CHANNELS = ['release', 'dev'];

function button(label, onclick, cls = 'small') {
  return el('button', { type: 'button', class: cls, text: label, onclick });
}

/** An inline note that replaces a control. */
function note(message, tone = 'ok') {
  return el(
    'span',
    { class: `note tone-${tone}`, role: 'status' },
    el('span', { class: 'note-ic', html: iconSvg(tone === 'ok' ? 'circleCheck' : 'alert', 14) }),
    el('span', { text: message }),
  );
}

function row(title, desc, ...controls) {
  return el(
    'div',
    { class: 'srow' },
    // A title is text, or a list of text and nodes (an account id in its face).
    el('div', { class: 'srow-text' }, el('div', { class: 'srow-title' }, ...[title].flat()), desc ? el('div', { class: 'srow-desc', text: desc }) : null),
    el('div', { class: 'srow-ctl' }, ...controls),
  );
}

function section(heading, ...rows) {
  return el('section', { class: 'sec' }, heading ? el('h2', { text: heading }) : null, ...rows);
}

/** While `work` runs the button is disabled; afterwards it is usable again. */
async function whileDisabled(btn, work) {
  btn.disabled = true;
  try {
    return await work();
  } finally {
    btn.disabled = false;
  }
}

/** Renders the view; `mount()` reads config.json and builds the sections. */
export function renderSettings(ctx) {
  const { bridge, actions } = ctx;
  const node = el('section', { class: 'view view-settings' });

  function connectionSection() {
    return section('Guild connection',
      row('Linked to the guild', 'Sends your raid events to the bot', button('Re-pair', () => actions.rePair())));
  }

  function wowSection(config) {
    const profile = ctx.getProfile();
    const label = profileLabel(profile);
    const wow = formatWowPath(configSliceFor(config, profile));
    let title = `${label} is not set yet`;
    if (wow.present) title = wow.account ? [`${label} · Account `, el('span', { class: 'mono', text: wow.account })] : label;
    const change = button('Change…', () => actions.openProfileRepair({ browse: true }));
    const open = wow.present
      ? button('Open', () => {
          bridge.openFolder(wow.path).catch((error) => ctx.toast(errorText(error), 'err'));
        })
      : null;
    const wowRow = row(title, "Where the companion reads this game's addon data", change, open);
    wowRow.classList.add('srow-wow');
    if (wow.present) wowRow.title = wow.path;
    return section('World of Warcraft', wowRow,
      row('Repair every game and account', 'Automatically finds all supported WoW games and Battle.net accounts',
        button('Repair all', () => actions.openProfileRepair())));
  }

  function startupSection() {
    const input = el('input', { type: 'checkbox', 'aria-label': 'Launch automatically when I log in' });
    // Setup registers the logon start; the view does not read the real
    // registration, so the switch starts on.
    input.checked = true;
    input.addEventListener('change', async () => {
      const on = input.checked;
      input.disabled = true;
      try {
        await (on ? bridge.registerAutostart() : bridge.unregisterAutostart());
        ctx.toast(on ? 'Will launch at login' : 'Removed from login');
      } catch (error) {
        input.checked = !on;
        ctx.toast(`Couldn't change startup: ${errorText(error)}`, 'err');
      } finally {
        input.disabled = false;
      }
    });
    const toggle = el('label', { class: 'switch' }, input, el('span', { class: 'switch-track', 'aria-hidden': 'true' }));
    return section('Startup', row('Launch automatically when I log in', 'Runs hidden in the tray', toggle));
  }

  function addonsSection() {
    const reinstall = button('Reinstall all', async () => {
      reinstall.disabled = true;
      reinstall.textContent = 'Reinstalling…';
      try {
        await actions.reinstallAddons();
        reinstall.replaceWith(note('Add-ons reinstalled'));
      } catch (error) {
        reinstall.disabled = false;
        reinstall.textContent = 'Reinstall all';
        ctx.toast(errorText(error), 'err');
      }
    });
    return section('Add-ons', row('Reinstall the in-game add-ons', 'Re-copies the current add-on files into WoW', reinstall));
  }

  function diagnosticsSection() {
    const desktop = button('To Desktop', () => whileDisabled(desktop, () => actions.saveDiagnosticsDesktop()));
    const dialog = button('Save as…', () => whileDisabled(dialog, () => actions.saveDiagnosticsDialog()));
    return section('Diagnostics',
      row('Save a diagnostics report', 'Contains no secrets — send to TOVRIK or an officer', desktop, dialog));
  }

  function advancedPart(config) {
    const current = isObject(config) && typeof config.channel === 'string' && config.channel !== '' ? config.channel : 'release';
    const segment = el('div', { class: 'seg', role: 'group', 'aria-label': 'Update channel' });
    const buttons = CHANNELS.map((channel) =>
      el('button', {
        type: 'button',
        class: `seg-btn${channel === current ? ' on' : ''}`,
        'aria-pressed': String(channel === current),
        text: channel,
        onclick: async () => {
          // A write that fails (a full or read-only disk, an unreadable
          // config.json) is said so, and the saved choice stays marked.
          try {
            await bridge.writeConfig({ channel });
          } catch (error) {
            ctx.toast(`Couldn't change the update channel: ${errorText(error)}`, 'err');
            return;
          }
          for (const other of buttons) {
            const on = other === buttons[CHANNELS.indexOf(channel)];
            other.classList.toggle('on', on);
            other.setAttribute('aria-pressed', String(on));
          }
          ctx.toast(`Update channel: ${channel}`);
        },
      }),
    );
    segment.append(...buttons);
    const endpoint = isObject(config) && typeof config.endpoint === 'string' && config.endpoint !== '' ? config.endpoint : null;
    const rows = el(
      'div',
      { class: 'adv-rows', id: 'settings-advanced', hidden: true },
      row('Update channel', 'release = stable builds · dev = pre-release', segment),
      row('Server', 'Where the companion talks to the guild', endpoint ? el('code', { class: 'endpoint', text: endpoint }) : el('span', { class: 'muted', text: '—' })),
    );
    const toggleText = el('span', { text: 'Show advanced' });
    const toggle = el(
      'button',
      {
        type: 'button',
        class: 'link adv-toggle',
        'aria-expanded': 'false',
        'aria-controls': 'settings-advanced',
        onclick: () => {
          rows.hidden = !rows.hidden;
          toggle.setAttribute('aria-expanded', String(!rows.hidden));
          toggle.classList.toggle('open', !rows.hidden);
          toggleText.textContent = rows.hidden ? 'Show advanced' : 'Hide advanced';
        },
      },
      el('span', { class: 'adv-chevron', html: iconSvg('chevron', 14) }),
      toggleText,
    );
    return el('section', { class: 'sec adv' }, toggle, rows);
  }

  function dangerSection() {
    const offer = UNINSTALL_OFFER;
    const ctl = el('div', { class: 'srow-ctl' });
    const heading = el('h2', { text: 'Danger zone' });
    let confirming = false;

    // Back to the first step: the confirm closes and "Uninstall…" has focus.
    function cancel() {
      confirming = false;
      clear(ctl).append(start);
      start.focus();
    }

    const start = button('Uninstall…', () => {
      confirming = true;
      const back = button('Cancel', cancel);
      const confirm = button('Confirm uninstall', async () => {
        confirm.disabled = true;
        back.disabled = true;
        try {
          const outcome = await actions.uninstall();
          confirming = false;
          back.remove();
          const removed = isObject(outcome) && outcome.programRemoved;
          confirm.replaceWith(note(removed ? UNINSTALLING_TEXT : removedScreen(globalThis.navigator?.userAgent).lines.slice(0, 2).join(' ')));
          settleFocus(node.ownerDocument, { heading });
        } catch (error) {
          confirm.disabled = false;
          back.disabled = false;
          ctx.toast(errorText(error), 'err');
        }
      }, 'small danger-confirm');
      clear(ctl).append(note(offer.confirm, 'warn'), back, confirm);
      // The row sits at the foot of a long view: the whole confirmation, its
      // words as well as its buttons, opens where it can be read.
      confirm.focus({ preventScroll: true });
      uninstallRow.scrollIntoView({ block: 'nearest' });
    }, 'small danger');
    ctl.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape' || !confirming) return;
      if ([...ctl.querySelectorAll('button')].some((b) => b.disabled)) return; // the uninstall is under way
      event.preventDefault();
      cancel();
    });
    ctl.append(start);
    const uninstallRow = el(
      'div',
      { class: 'srow' },
      el('div', { class: 'srow-text' }, el('div', { class: 'srow-title', text: 'Uninstall companion' }), el('div', { class: 'srow-desc', text: offer.description })),
      ctl,
    );
    return el('section', { class: 'sec danger' }, heading, uninstallRow);
  }

  return {
    node,
    async mount() {
      clear(node);
      const { config } = await ctx.latestRead();
      node.append(
        connectionSection(),
        wowSection(config),
        startupSection(),
        addonsSection(),
        diagnosticsSection(),
        advancedPart(config),
        dangerSection(),
      );
    },
    unmount() {},
  };
}
