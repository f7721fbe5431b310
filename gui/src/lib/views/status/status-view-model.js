// What the Status view shows, as plain values: the lead line in each mode,
// the four figures, the connect offer, the game folder and accounts cards,
// the chips, the footer and the count-up frames. The view only draws these.
// Pure: the clock comes in through `opts.nowSec`.

import { accountRowPresentation, accountRows, worstReportedAccount } from '../../model/account-status.js';
import { ANNIVERSARY, profileLabel, worseTone } from '../../model/profiles.js';
import {
  NO_VALUE, eventCountOf, formatEventCount, formatStatus, lastErrorText, statusHeadline, syncCursorText,
} from '../../model/status-format.js';
import { isObject } from '../../base/plain-values.js';
import { formatWowPath } from '../../model/wow-path.js';

export const LOADING_HEADLINE = 'Loading…';
const REPAIR_SUBLINE = 'We can repair every supported game and account together.';
export const COUNT_UP_STEP_MS = 24;
const COUNT_UP_MAX_STEPS = 30;
export const RECONNECT_RESET_MS = 2500;

export const ERA_SETUP_LEAD = Object.freeze({
  tone: 'idle',
  headline: 'Classic Era isn’t set up yet',
  subline: 'Add your Classic Era install to start capturing.',
});

/** True while the view shows the repair panel instead of the readout. */
export function isRepairMode(status, repairStep) {
  return (isObject(status) && status.repairRequired === true) || (repairStep !== undefined && repairStep !== 'idle');
}

/** The lead line in repair mode. */
export function repairLead(repairStep) {
  return repairStep === 'done'
    ? { tone: 'ok', headline: 'Repair complete', subline: REPAIR_SUBLINE }
    : { tone: 'warn', headline: 'Game folder repair required', subline: REPAIR_SUBLINE };
}

/**
 * The lead line of the readout. For the default profile an account that is
 * worse off than the primary's own view takes the headline, and the subline
 * names it; `details` is then that account's error text (the slice's own
 * shows in the error line already).
 */
export function statusLead(status, slice, profile, opts = {}) {
  const lead = statusHeadline(slice, opts);
  if (profile && profile !== ANNIVERSARY) return lead;
  const worst = worstReportedAccount(status, ANNIVERSARY, opts);
  if (worst && worseTone(lead.tone, worst.headline.tone) !== lead.tone) {
    return {
      tone: worst.headline.tone,
      headline: worst.headline.headline,
      subline: `Account ${worst.key} — ${worst.headline.subline}`,
      // The account's own error text, for the error line's details.
      details: lastErrorText(worst.slice.lastError),
    };
  }
  return lead;
}

/**
 * The connection figure: linked, offline, or, while nothing has been
 * reported yet or capture the program just started is still connecting
 * (the lead says "Starting up…"), still being checked: a daemon that is
 * starting is not known to be offline.
 */
function connectionFigure(formatted, connected, settling) {
  if (connected) return { tone: 'ok', text: 'Linked to guild' };
  if (formatted.badge === 'unknown' || settling) return { tone: 'idle', text: 'Checking…' };
  return connected ? { tone: 'ok', text: 'Linked to guild' } : { tone: 'err', text: 'Offline' };
}

/**
 * The four figures of a status slice and its error line (null: none).
 * `events` is the count to count up to, or null when the slice's count
 * cannot be shown. With `opts.settling` (capture the program just started
 * is still connecting, start-grace) what the file says about connection
 * and errors is from before that start: the connection is being checked
 * and no error line shows.
 */
export function figuresModel(slice, opts = {}) {
  const settling = opts.settling === true;
  const formatted = formatStatus(slice, opts);
  const object = isObject(slice) ? slice : {};
  return {
    formatted,
    lastSync: formatted.lastSync,
    events: eventCountOf(object.eventsSyncedTotal),
    connected: Boolean(object.connected),
    connection: connectionFigure(formatted, Boolean(object.connected), settling),
    cursor: syncCursorText(object.watermark),
    error: settling ? null : lastErrorText(object.lastError),
  };
}

/**
 * The connect offer, or null when the slice needs none, or while capture the
 * program just started is still connecting (`settling`). Buttons always name
 * the game, so a code is never asked for without saying which game.
 */
export function connectModel(formatted, configSlice, profile, { settling = false } = {}) {
  if (!formatted || !formatted.showConnectCta || settling) return null;
  const isDefault = !profile || profile === ANNIVERSARY;
  const label = profileLabel(isDefault ? ANNIVERSARY : profile);
  const paired = isObject(configSlice) && Boolean(configSlice.paired);
  if (!paired) {
    return {
      paired: false,
      icon: 'link',
      text: isDefault ? 'This companion isn’t linked to the guild yet.' : `${label} isn’t linked to the guild yet.`,
      primary: `Link ${label}`,
      secondary: null,
    };
  }
  return {
    paired: true,
    icon: 'alert',
    text: isDefault ? 'The companion isn’t connected right now.' : `${label} isn’t connected right now.`,
    primary: 'Reconnect',
    secondary: `Re-pair ${label}`,
  };
}

/** The game folder card, or null when the profile has no WoW path. */
export function folderCardModel(configSlice) {
  const wow = formatWowPath(configSlice);
  if (!wow.present) return null;
  return {
    pill: wow.flavorName || 'WoW',
    account: wow.account ? `Account ${wow.account}` : null,
    path: wow.path,
  };
}

/** The accounts card, or null for fewer than two configured accounts. */
export function accountsCardModel(config, status, profile, opts = {}) {
  const rows = accountRows(config, status, profile);
  if (rows.length < 2) return null;
  return {
    heading: `Accounts (${rows.length})`,
    rows: rows.map((row) => {
      const presentation = accountRowPresentation(row.slice);
      const lastSync = row.slice ? formatStatus(row.slice, opts).lastSync : 'never';
      return {
        id: row.statusKey || row.key,
        key: row.key,
        tone: presentation.tone,
        primary: row.isPrimary,
        text: lastSync === 'never' ? presentation.label : `${presentation.label} · ${lastSync}`,
      };
    }),
  };
}

/** The quick links: always Modules, plus one for the update state when it has news. */
export function chipsModel(update) {
  const chips = [{ id: 'modules', text: 'Manage modules', icon: 'puzzle', arrow: true, route: 'modules', tone: null }];
  const kind = isObject(update) ? update.kind : null;
  if (kind === 'available') {
    chips.push({ id: 'update', text: `Update available — v${update.latest}`, icon: 'arrowUp', arrow: true, route: 'updates', tone: 'accent' });
  } else if (kind === 'dev') {
    chips.push({ id: 'update', text: 'Developer build', icon: 'info', arrow: false, route: 'updates', tone: null });
  } else if (kind === 'up-to-date') {
    chips.push({ id: 'update', text: "You're up to date", icon: 'circleCheck', arrow: false, route: 'updates', tone: 'ok' });
  }
  return chips;
}

const FOOTER_TAILS = Object.freeze({ available: 'update available', 'up-to-date': 'up to date', dev: 'developer build' });

/**
 * The footer line "Zevovevor {version}{dev} · {tail}" in two parts:
 * `version` (shown in the monospace face) and `rest`, "{dev} · {tail}".
 */
export function footerParts(slice, update) {
  const u = isObject(update) ? update : {};
  const daemon = isObject(slice) && typeof slice.daemonVersion === 'string' && slice.daemonVersion !== ''
    ? slice.daemonVersion : null;
  const installed = typeof u.installed === 'string' && u.installed !== '' ? u.installed : null;
  const version = daemon ?? installed ?? '—';
  const dev = u.isDev === true ? ' (dev)' : '';
  const tail = Object.hasOwn(FOOTER_TAILS, u.kind) ? ` · ${FOOTER_TAILS[u.kind]}` : '';
  return { version, rest: `${dev}${tail}` };
}

/**
 * The numbers a count-up shows, one per 24 ms step, from the remembered
 * count to `target`; a target not above it is shown at once.
 */
export function countUpFrames(from, target) {
  if (!(target > from)) return [target];
  const span = target - from;
  const steps = Math.min(COUNT_UP_MAX_STEPS, span);
  const frames = [];
  for (let step = 1; step <= steps; step += 1) {
    frames.push(step === steps ? target : Math.round(from + (span * step) / steps));
  }
  return frames;
}

/** A count as the figure shows it: "12,345"; the placeholder for null. */
export function eventsText(n) {
  return n === null ? NO_VALUE : formatEventCount(n);
}
