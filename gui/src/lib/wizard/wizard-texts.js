// The wizard's words: step headings and bodies, the find step's confirm
// texts and its failure messages. Pure.

import { acctKeyFromPath } from '../model/account-status.js';
import { profileLabel, ANNIVERSARY, CLASSIC_ERA } from '../model/profiles.js';
import { watchAllSummary } from '../model/watch-all-accounts.js';
import { flavorFriendlyName, flavorOfPath } from '../model/wow-path.js';

const WELCOME_BODY =
  'This sets up the Quorvane Zevovevor. It reads only your Quorvane addon data and sends raid events to the guild bot, nothing else.';
const FIND_BODY =
  'This looks for World of Warcraft on this PC and the accounts that hold Quorvane addon data. Nothing leaves your PC in this step.';
const linkBody = (label) =>
  `This opens the guild's Connect page in your browser: you sign in with Discord and type the code shown here, and the companion on this PC is linked to the guild for ${label}.`;
const installBody = (label) =>
  `This copies the Quorvane addon for ${label}, which ships with the companion, into your game's AddOns folder. Nothing leaves your PC in this step.`;
const AUTOSTART_BODY =
  'This starts the companion when you sign in to this PC, so raid events reach the guild bot without you opening it. You can turn it off in Settings.';
const DONE_BODY =
  'You can close this window. The companion runs invisibly and keeps itself up to date.';

export const WOW_NOT_FOUND =
  'We couldn\'t find your World of Warcraft folder. Retry and use "Browse manually…" to pick your WoW install folder.';
export const NO_ACCOUNT_READY =
  'Could not prepare any of your WoW account folders. Retry, or use "Browse manually…" to pick your WoW install folder.';
export const ADDONS_DIR_MISSING =
  'WoW folder not set yet — go back and run "Find your WoW" first.';
export const PAIRING_FAILED = 'Pairing failed';

export const ERA_ONLY_NOTE =
  "We found a Classic Era install (no Anniversary account on this PC) — we'll set up the companion for Classic Era instead.";
export const FRESH_NOTE =
  "We found your WoW, but the Quorvane addon hasn't run on some of these accounts yet — that's expected on a first install. We'll get them ready; the addon itself is installed in a later step.";

/** The parts of the not-a-WoW-folder text; the folder name is set as code. */
export const NOT_A_WOW_FOLDER = Object.freeze([
  "That doesn't look like a WoW folder — no WoW accounts found under it. Pick your World of Warcraft install folder (the one containing ",
  '_anniversary_',
  "). If you've never logged into WoW on this PC, log in once, then try again.",
]);

export const LINKED_HEADING = 'Linked! ✓';
export const LINKED_BODY = 'Your companion is connected to the guild.';

/** The label of the profile the find step chose (default `anniversary`). */
export function wizardProfileLabel(profile) {
  return profileLabel(typeof profile === 'string' && profile !== '' ? profile : ANNIVERSARY);
}

/** Heading, body and primary button of each step; `label` names the chosen game. */
export function stepTexts(step, label) {
  switch (step) {
    case 'welcome':
      return { heading: 'Welcome', body: WELCOME_BODY, button: "Let's go" };
    case 'detect-wow':
      return { heading: 'Find your WoW', body: FIND_BODY, button: 'Detect WoW' };
    case 'pair':
      return { heading: `Link ${label}`, body: linkBody(label), button: `Link ${label}` };
    case 'install-addons':
      return { heading: 'Install the addons', body: installBody(label), button: 'Install' };
    case 'register-autostart':
      return { heading: 'Run at startup', body: AUTOSTART_BODY, button: 'Enable autostart' };
    case 'done':
      return { heading: "You're all set", body: DONE_BODY, button: null };
    default:
      throw new Error(`unknown step: ${step}`);
  }
}

function plural(count) {
  return count === 1 ? '' : 's';
}

/** An account's key, or its whole path when it has none. */
function accountName(path) {
  const key = acctKeyFromPath(path);
  return key === '' ? String(path) : key;
}

export function primaryFailedText(path) {
  return `Couldn't prepare your main WoW account folder (Account ${accountName(path)}). Retry, or use "Browse manually…" to pick your WoW install folder.`;
}

/** The line under the next step when some accounts could not be prepared. */
export function skippedAccountsText(skipped) {
  const names = skipped.map(accountName).join(', ');
  return `Couldn't prepare account ${names} — skipped; re-run setup later to add ${skipped.length === 1 ? 'it' : 'them'}.`;
}

/** "Watching all 2 accounts across 2 installs — Anniversary (TBC)." */
export function watchSummaryText(selection) {
  const { count, installs } = watchAllSummary(selection.list.map((entry) => entry.path));
  return `Watching all ${count} account${plural(count)} across ${installs} install${plural(installs)} — ${profileLabel(selection.flavor)}.`;
}

export function watchButtonText(selection) {
  const { count } = watchAllSummary(selection.list.map((entry) => entry.path));
  return `We'll watch all ${count} account${plural(count)}`;
}

/** The optional note under the summary, or null. */
export function selectionNote(selection) {
  const anyFresh = selection.list.some((entry) => entry.fresh === true);
  if (selection.flavor === CLASSIC_ERA) return anyFresh ? `${ERA_ONLY_NOTE} ${FRESH_NOTE}` : ERA_ONLY_NOTE;
  if (selection.flavor === ANNIVERSARY && anyFresh) return FRESH_NOTE;
  return null;
}

/** One line of the confirm list: "Anniversary (TBC) - Account MAIN". */
export function accountItemText(path) {
  const flavorName = flavorFriendlyName(flavorOfPath(path));
  if (flavorName === null) return String(path);
  const account = acctKeyFromPath(path);
  return account === '' ? flavorName : `${flavorName} - Account ${account}`;
}
