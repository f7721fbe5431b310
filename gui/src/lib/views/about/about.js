// The About view: who this program is, the installed version, what it
// sends and what it does not, and three chips: the guild bot's help page,
// the guild site and a diagnostics save to the Desktop.

import { el } from '../../base/dom.js';
import { GUILD_BOT_HELP_URL, GUILD_SITE_URL } from './guild-site.js';
import { iconSvg } from '../../base/icons.js';
import { isObject } from '../../base/plain-values.js';
import { failingTo } from '../../base/report-failure.js';

const PRIVACY_TEXT =
  'Reads only your Quorvane add-on data and sends raid events to the guild bot. Nothing else leaves your machine.';

function chip(icon, label, onclick) {
  return el(
    'button',
    { type: 'button', class: 'chip', onclick },
    el('span', { class: 'chip-ic', html: iconSvg(icon, 15) }),
    el('span', { text: label }),
  );
}

function textField(object, name) {
  return isObject(object) && typeof object[name] === 'string' && object[name] !== '' ? object[name] : null;
}

/** Renders the view; `mount()` fills in the version and the channel. */
export function renderAbout(ctx) {
  const { bridge } = ctx;
  // Opening the browser is best-effort: a failure changes nothing here.
  const open = (url) => () => {
    bridge.openUrl(url).catch(failingTo('about: open url'));
  };
  const version = el('p', { class: 'about-version', text: 'version —' });
  const footer = el('p', { class: 'about-footer muted' });
  const node = el(
    'section',
    { class: 'view view-about' },
    el(
      'div',
      { class: 'about' },
      el('span', { class: 'about-mark', html: iconSvg('link', 28) }),
      el('h2', { class: 'about-name', text: 'Quorvane Zevovevor' }),
      version,
      el('p', { class: 'about-privacy', text: PRIVACY_TEXT }),
      el(
        'div',
        { class: 'chips' },
        chip('message', 'Ask TOVRIK', open(GUILD_BOT_HELP_URL)),
        chip('world', 'Guild site', open(GUILD_SITE_URL)),
        chip('file', 'Diagnostics', () => void ctx.actions.saveDiagnosticsDesktop()),
      ),
    ),
    footer,
  );

  return {
    node,
    async mount() {
      const { status, config } = await ctx.latestRead();
      version.textContent = `version ${textField(status, 'daemonVersion') ?? '—'}`;
      footer.textContent = `Channel: ${textField(config, 'channel') ?? 'release'}`;
    },
    unmount() {},
  };
}
