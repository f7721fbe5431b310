// The Modules view's row model: the daemon's `addon-status` entries turned
// into rows (badge, switch, version chip, detail line), the selection a
// switch writes, and the reconcile line an install result gives. Pure; the
// module list itself always comes from the daemon, so no manifest copy lives
// here.

import { ANNIVERSARY, CLASSIC_ERA, profileLabel } from '../../model/profiles.js';
import { isObject, textOrNull } from '../../base/plain-values.js';

/** The reconcile line after a load with rows and no earlier outcome. */
export const SETTINGS_KEPT_TEXT = 'Module settings are kept even when you turn one off';
export const SAVED_WITHOUT_FOLDER_TEXT = 'Saved — modules install once your WoW folder is set.';
const UNAVAILABLE_TEXT = 'Module list unavailable — the companion may not be running. ';

const BADGE_LABELS = Object.freeze({
  curseforge: 'CurseForge',
  required: 'Required',
  'coming-soon': 'Coming soon',
  beta: 'Beta',
  alpha: 'Alpha',
});

function versionOrNull(value) {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return textOrNull(value);
}

/** The badge of a row, first match wins; null for a stable module. */
function moduleBadge({ distribution, required, comingSoon, channel }) {
  let kind = null;
  if (distribution === 'curseforge') kind = 'curseforge';
  else if (required) kind = 'required';
  else if (comingSoon) kind = 'coming-soon';
  else if (channel === 'beta') kind = 'beta';
  else if (channel === 'alpha') kind = 'alpha';
  return kind === null ? null : { kind, label: BADGE_LABELS[kind] };
}

/**
 * One row per `module` entry of an `addon-status` answer, in list order.
 * Other kinds (the implicit core entry, kinds this page does not know) give
 * no row; an entry without a text id gives none, and a repeated id keeps its
 * first row, since the selection map holds one value per id.
 */
export function buildModuleRowsFromStatus(list) {
  if (!Array.isArray(list)) return [];
  const seen = new Set();
  const rows = [];
  for (const entry of list) {
    if (!isObject(entry) || entry.kind !== 'module') continue;
    if (typeof entry.id !== 'string' || entry.id === '' || seen.has(entry.id)) continue;
    seen.add(entry.id);
    const required = entry.required === true;
    const comingSoon = entry.comingSoon === true;
    const distribution = entry.distribution === 'curseforge' ? 'curseforge' : 'zevovevor';
    const row = {
      id: entry.id,
      name: typeof entry.name === 'string' && entry.name !== '' ? entry.name : entry.id,
      folder: typeof entry.folder === 'string' ? entry.folder : '',
      desc: textOrNull(entry.desc),
      required,
      comingSoon,
      installed: entry.installed === true,
      bundled: entry.bundled === true,
      checked: required ? true : comingSoon ? false : entry.selected === true,
      distribution,
      interactive: distribution === 'zevovevor' && !required && !comingSoon,
      installedVersion: versionOrNull(entry.installedVersion),
      installedChannel: textOrNull(entry.installedChannel),
      flavor: entry.flavor === 'era' ? 'era' : 'tbc',
    };
    row.badge = moduleBadge({ ...row, channel: entry.channel });
    rows.push(row);
  }
  return rows;
}

/** The rows of a profile's tab: `era` rows for Classic Era, `tbc` rows otherwise. */
export function rowsForProfile(rows, profile) {
  const flavor = profile === CLASSIC_ERA ? 'era' : 'tbc';
  return (Array.isArray(rows) ? rows : []).filter((row) => row.flavor === flavor);
}

/** "Install or update with CurseForge: {folders}", or empty. */
export function publicGuidanceText(publicGuidance) {
  if (!Array.isArray(publicGuidance)) return '';
  const folders = [];
  for (const entry of publicGuidance) {
    if (!isObject(entry) || entry.provider !== 'CurseForge' || typeof entry.folder !== 'string') continue;
    const folder = entry.folder.trim();
    if (folder !== '' && !folders.includes(folder)) folders.push(folder);
  }
  return folders.length === 0 ? '' : `Install or update with CurseForge: ${folders.join(', ')}`;
}

/** The complete selection: every interactive row's checked state. */
export function moduleSelection(rows) {
  const selection = {};
  for (const row of rows) if (row.interactive) selection[row.id] = row.checked === true;
  return selection;
}

/**
 * The version chip of a row: { text, tone } where tone is `ok` (installed),
 * `muted`, or `busy` (installing or removing; `pending` is "on" or "off").
 */
export function versionChip(row, pending = null) {
  if (pending === 'on') return { text: 'Installing…', tone: 'busy', check: false };
  if (pending === 'off') return { text: 'Removing…', tone: 'busy', check: false };
  if (row.installed && row.installedVersion) return { text: `v${row.installedVersion}`, tone: 'ok', check: true };
  if (row.installed) return { text: 'Installed', tone: 'ok', check: true };
  if (row.comingSoon) return { text: '—', tone: 'muted', check: false };
  if (row.distribution === 'curseforge') return { text: 'Install with CurseForge', tone: 'muted', check: false };
  return { text: 'Not installed', tone: 'muted', check: false };
}

/**
 * The detail line as parts in order: { text } plain, { code } the folder,
 * { version } the installed version (both in the monospace face),
 * { muted } "not in this release yet", { reinstall: true } the link button.
 */
export function detailParts(row) {
  const parts = [{ text: 'Folder ' }, { code: row.folder }];
  const channel = row.badge ? row.badge.label.toLowerCase() : 'stable';
  parts.push({ text: ` · channel ${channel} · ` });
  if (row.installed) parts.push({ text: 'installed ' }, { version: `v${row.installedVersion ?? '—'}` });
  else parts.push({ text: 'not installed' });
  if (row.distribution === 'curseforge') parts.push({ text: ' · updates through CurseForge' });
  if (!row.bundled) parts.push({ text: ' · ' }, { muted: 'not in this release yet' });
  if (row.installed && row.distribution !== 'curseforge') parts.push({ text: ' · ' }, { reinstall: true });
  return parts;
}

function installError(result) {
  if (!isObject(result) || !result.error) return null;
  return typeof result.error === 'string' ? result.error : JSON.stringify(result.error);
}

function names(list) {
  return Array.isArray(list) ? list.filter((name) => typeof name === 'string' && name !== '') : [];
}

/**
 * The reconcile line after a switch's install: { icon, text, tone }. It
 * speaks of the module that was switched (`row`: name and folder; `on` its
 * new state), never of the others the same install touched: the CurseForge
 * guidance only when the switched module is the one to get there, and
 * "Installed"/"Removed" only when the install did that to its folder.
 */
export function toggleOutcome(result, row, on) {
  const { name, folder } = row;
  const error = installError(result);
  if (error !== null) return { icon: 'alert', text: `Couldn't update ${name}: ${error}`, tone: 'err' };
  const guidanceList = isObject(result) && Array.isArray(result.publicGuidance) ? result.publicGuidance : [];
  const guidance = publicGuidanceText(guidanceList.filter((entry) => isObject(entry) && entry.folder === folder));
  if (guidance !== '') return { icon: 'info', text: guidance, tone: null };
  const done = names(on ? result?.installed : result?.removed).includes(folder);
  let head;
  if (on) head = done ? `Installed ${name}` : `${name} is on`;
  else head = done ? `Removed ${name}` : `${name} is off`;
  return { icon: 'circleCheck', text: `${head} · settings are kept even when you turn one off`, tone: 'ok' };
}

/** The reconcile line after a Reinstall: { icon, text, tone }. */
export function reinstallOutcome(result, name) {
  const error = installError(result);
  if (error !== null) return { icon: 'alert', text: error, tone: 'err' };
  const guidance = publicGuidanceText(isObject(result) ? result.publicGuidance : null);
  if (guidance !== '') return { icon: 'info', text: guidance, tone: null };
  return { icon: 'circleCheck', text: `Reinstalled ${name}`, tone: 'ok' };
}

/**
 * The message that replaces an empty list: { text, link, action } where
 * action is `status` (set it up) or `retry`; or null when there are rows.
 */
export function emptyListMessage({ profile, configured, listed }) {
  const other = typeof profile === 'string' && profile !== '' && profile !== ANNIVERSARY;
  const label = profileLabel(other ? profile : ANNIVERSARY);
  if (other && !configured) return { text: `${label} isn’t set up yet. `, link: 'Set it up on Status', action: 'status' };
  if (other && listed) return { text: `No ${label} modules in this release yet.`, link: null, action: null };
  return { text: UNAVAILABLE_TEXT, link: 'Retry', action: 'retry' };
}
