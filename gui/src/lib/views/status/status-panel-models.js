// The two flows the Status view hosts, as panel contents per state: the
// game-folder repair and the Add Classic Era setup. Titles, copy, lists and
// buttons as plain values; the view draws them. Pure.

import { acctKeyFromPath } from '../../model/account-status.js';
import { repairSummaryModel } from '../../flows/game-folder-repair/profile-repair.js';
import { isObject } from '../../base/plain-values.js';
import { watchAllSummary } from '../../model/watch-all-accounts.js';
import { flavorFriendlyName, flavorOfPath } from '../../model/wow-path.js';

const plural = (n) => (n === 1 ? '' : 's');

const APPLYING_COPY = 'Your existing Zevovevor config is backed up before the repair is saved.';

/**
 * The repair panel for a repair state { step, plan, error }: `title`,
 * `icon`, `tone` (of the title), `copy`, and for `confirm` the plan's
 * `rows` and `details`; `buttons` name actions `plan`, `browse` or `apply`.
 */
export function repairPanelModel(state) {
  const step = isObject(state) ? state.step : 'idle';
  switch (step) {
    case 'scanning':
      return { title: 'Checking every game and account', icon: 'refresh', tone: null,
        copy: 'Looking in standard folders, remembered drives, and your current setup.', buttons: [] };
    case 'confirm': {
      const model = repairSummaryModel(state.plan);
      return { title: 'Ready to repair everything', icon: 'shield', tone: null, copy: model.primaryCopy,
        rows: model.rows, details: model.details,
        buttons: [{ label: 'Apply repair', action: 'apply', primary: true },
          { label: 'Change WoW folder', action: 'browse', primary: false }] };
    }
    case 'applying':
      return { title: 'Repairing all game folders', icon: 'refresh', tone: null, copy: APPLYING_COPY, buttons: [] };
    case 'verifying':
      return { title: 'Restarting and checking capture', icon: 'refresh', tone: null, copy: APPLYING_COPY, buttons: [] };
    case 'pairing':
      return { title: 'One game still needs to be linked', icon: 'link', tone: null,
        copy: 'Continue with the game-specific linking step. Existing game links were preserved.', buttons: [] };
    case 'done':
      return { title: 'Repair complete', icon: 'circleCheck', tone: 'ok',
        copy: 'Every detected game and account now has its own route.', buttons: [] };
    case 'error':
      return { title: 'Repair could not continue', icon: 'alert', tone: 'err',
        copy: (state && state.error) || 'Choose your World of Warcraft folder and try again.',
        buttons: [{ label: 'Choose WoW folder', action: 'browse', primary: true },
          { label: 'Try again', action: 'plan', primary: false }] };
    default:
      return { title: 'Repair game and account folders', icon: 'shield', tone: null,
        copy: 'The Zevovevor will find every supported game and every WoW account, then keep each one separate.',
        buttons: [{ label: 'Repair all', action: 'plan', primary: true },
          { label: 'Choose WoW folder', action: 'browse', primary: false }] };
  }
}

/** One candidate line: "{flavour} — Account {account}", else the flavour, else the path. */
/** A confirm-list entry: its words, and the account id shown in the monospace face (or null). */
function eraCandidateParts(path) {
  const flavour = flavorFriendlyName(flavorOfPath(path));
  const account = acctKeyFromPath(path);
  if (flavour && account) return { text: `${flavour} — Account `, account };
  return { text: flavour || String(path), account: null };
}

/**
 * The Classic Era panel for a flow state: `icon`, `text`, optional `note`,
 * `items` ({ text, account, fresh }: the account id apart, for its face) and `button` ({ label, action: start | confirm }),
 * or null for `done` (the panel is emptied).
 */
export function eraPanelModel(state) {
  const step = isObject(state) ? state.step : 'idle';
  switch (step) {
    case 'detecting':
      return { icon: 'refresh', text: 'Looking for your Classic Era install…' };
    case 'confirm': {
      const list = Array.isArray(state.list) ? state.list : [];
      const { count, installs } = watchAllSummary(list.map((c) => c.path));
      return {
        icon: 'folder',
        text: `Found Classic Era — watching all ${count} account${plural(count)} across ${installs} install${plural(installs)}.`,
        note: list.some((c) => c.fresh)
          ? 'The addon hasn’t run on some of these yet (expected on a first install) — we’ll get them ready.'
          : null,
        items: list.map((c) => ({ ...eraCandidateParts(c.path), fresh: Boolean(c.fresh) })),
        button: { label: `We'll watch all ${count} account${plural(count)}`, action: 'confirm', primary: true },
      };
    }
    case 'saving':
      return { icon: 'refresh', text: 'Setting up Classic Era…' };
    case 'done':
      return null;
    case 'empty':
      return { icon: 'alert', text: 'No Classic Era install found. Log into WoW Classic Era once on this PC, then try again.',
        button: { label: 'Try again', action: 'start' } };
    case 'error':
      return { icon: 'alert', text: (state && state.error) || 'Something went wrong.',
        button: { label: 'Try again', action: 'start' } };
    default:
      return { icon: 'link',
        text: 'Track your Classic Era characters too — deaths, levels, and the guild auction house.',
        button: { label: 'Add Classic Era', action: 'start', primary: true } };
  }
}

/** The toast after a finished Classic Era setup: { text, tone }. */
export function eraDoneToast(skipped) {
  const list = Array.isArray(skipped) ? skipped : [];
  if (list.length === 0) return { text: 'Classic Era added — now connect it to the guild', tone: 'ok' };
  const names = list.map((path) => acctKeyFromPath(path) || String(path)).join(', ');
  const them = list.length > 1 ? 'them' : 'it';
  return {
    text: `Classic Era added — couldn't prepare account ${names}; skipped. Re-run setup later to add ${them}.`,
    tone: 'err',
  };
}
