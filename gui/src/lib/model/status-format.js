// Status formatting: a badge, a tone, a headline and display strings for any
// status object (or per-profile or per-account slice shaped like one), so no
// two surfaces can disagree about the same data. Pure; the clock is an option.


import { isObject } from '../base/plain-values.js';
import { UNTOLD_ERROR, describeDaemonError } from './daemon-error.js';

const DEFAULT_STALE_AFTER_SEC = 600;

const MODULE_LABELS = Object.freeze({
  core: 'Core',
  crafting: 'Crafting',
  world_buffs: 'World Buffs',
});

function isFiniteNumber(value) {
  return typeof value === 'number' && Number.isFinite(value);
}

function nowSecFrom(opts) {
  const nowSec = opts && opts.nowSec;
  return isFiniteNumber(nowSec) ? nowSec : Math.floor(Date.now() / 1000);
}

function staleAfterFrom(opts) {
  const staleAfterSec = opts && opts.staleAfterSec;
  return isFiniteNumber(staleAfterSec) ? staleAfterSec : DEFAULT_STALE_AFTER_SEC;
}

// status.json is outside input: every field shown is checked for its type
// and range here, and anything else shows the placeholder, never its raw
// form (Infinity, NaN, "[object Object]", a list's join).

/** The placeholder of a field that is absent or cannot be shown. */
export const NO_VALUE = '—';

/** The text the error line shows for an error that carries no text. */
export { UNTOLD_ERROR };

function isAbsent(value) {
  return value === undefined || value === null;
}

/** A text field as shown: a non-empty string, else null. */
function shownText(value) {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** A Unix time in seconds: a finite number not below 0. */
function isUnixTime(value) {
  return isFiniteNumber(value) && value >= 0;
}

/**
 * `lastSyncAt` as shown: the relative time at `nowSec`; "never" when absent
 * or not a Unix time.
 */
export function lastSyncText(value, nowSec) {
  return isUnixTime(value) ? relativeTime(nowSec - value) : 'never';
}

/**
 * `eventsSyncedTotal` as a count: a finite number not below 0, rounded down;
 * 0 when absent; null (shown as the placeholder) for anything else.
 */
export function eventCountOf(value) {
  if (isAbsent(value)) return 0;
  return isFiniteNumber(value) && value >= 0 ? Math.floor(value) : null;
}

/** `watermark` as shown: a finite number as is, else the placeholder. */
export function syncCursorText(value) {
  return isFiniteNumber(value) ? String(value) : NO_VALUE;
}

/**
 * `lastError` as shown: null when there is no error (a falsy value); its
 * text; or, for an error that is not a text, UNTOLD_ERROR.
 */
export function lastErrorText(value) {
  if (!value) return null;
  return shownText(value) ?? UNTOLD_ERROR;
}

/** The label of an add-on module; an unknown module shows under its own name. */
export function moduleLabel(name) {
  return Object.hasOwn(MODULE_LABELS, name) ? MODULE_LABELS[name] : String(name);
}

const UNITS = [
  [86400, 'day'],
  [3600, 'hour'],
  [60, 'minute'],
];

/** "{n} {unit} ago" for a number of seconds (negative counts as 0). */
export function relativeTime(seconds) {
  const s = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  let length = 1;
  let unit = 'second';
  for (const [unitLength, unitName] of UNITS) {
    if (s >= unitLength) {
      length = unitLength;
      unit = unitName;
      break;
    }
  }
  const n = Math.floor(s / length);
  // Digits even for a count past 2^53 (a time field far outside any clock).
  const digits = Number.isSafeInteger(n) ? String(n) : BigInt(n).toString();
  return `${digits} ${unit}${n === 1 ? '' : 's'} ago`;
}

/**
 * A finite number's shortest decimal digits (those that read back as the
 * same number, as String() writes them) and where the point goes: "1.0005"
 * gives { digits: '10005', point: 1 }, 1e21 gives { digits: '1', point: 22 }.
 */
function decimalDigits(magnitude) {
  const [mantissa, exponent] = magnitude.toExponential().split('e');
  return { digits: mantissa.replace('.', ''), point: Number(exponent) + 1 };
}

/**
 * The synced event count with comma thousands separators ("12,345"), the
 * English (United States) number format: the same text as
 * Intl.NumberFormat('en-US') for every finite number (the sign, the number's
 * shortest decimal digits rounded half away from zero to at most three
 * fraction digits, trailing zeros dropped). Written out rather than through
 * Intl, whose first use makes the page's renderer load the locale data: tens
 * of milliseconds of the page's start when made as the script loads, and
 * about 5 MiB resident for the rest of the page's life, for one number.
 */
export function formatEventCount(value) {
  const n = typeof value === 'number' && Number.isFinite(value) ? value : 0;
  const sign = n < 0 || Object.is(n, -0) ? '-' : '';
  if (n === 0) return `${sign}0`;
  // A count is a whole number: its digits as String writes them, grouped.
  if (Number.isSafeInteger(n)) return `${sign}${String(Math.abs(n)).replace(/\B(?=(\d{3})+$)/g, ',')}`;
  const { digits, point } = decimalDigits(Math.abs(n));
  // The digits as a whole number of thousandths, rounded half up on the
  // decimal digits themselves.
  const kept = point + 3;
  let thousandths;
  if (kept < 0) thousandths = 0n;
  else if (kept >= digits.length) thousandths = BigInt(digits.padEnd(kept, '0'));
  else thousandths = BigInt(digits.slice(0, kept) || '0') + (digits[kept] >= '5' ? 1n : 0n);
  if (thousandths === 0n) return `${sign}0`;
  const padded = thousandths.toString().padStart(4, '0');
  const whole = padded.slice(0, -3).replace(/\B(?=(\d{3})+$)/g, ',');
  const fraction = padded.slice(-3).replace(/0+$/, '');
  return `${sign}${whole}${fraction ? `.${fraction}` : ''}`;
}

/**
 * The text for a degraded health state: the first enabled module whose
 * `healthy` is exactly false, with its error message or code.
 */
export function degradedModuleText(modules) {
  if (isObject(modules)) {
    for (const name of Object.keys(modules)) {
      const evidence = modules[name];
      if (!isObject(evidence) || evidence.enabled === false || evidence.healthy !== false) continue;
      const lastError = isObject(evidence.lastError) ? evidence.lastError : {};
      const detail = shownText(lastError.message) ?? shownText(lastError.code) ?? 'module sync failed';
      return `${moduleLabel(name)}: ${detail}`;
    }
  }
  return 'One or more enabled modules need attention.';
}

function badgeOf(status, nowSec, staleAfterSec) {
  if (status.lastError) return 'error';
  if (isFiniteNumber(status.updatedAt) && nowSec - status.updatedAt > staleAfterSec) return 'stale';
  if (status.healthState === 'degraded') return 'error';
  if (status.connected) return 'connected';
  return 'disconnected';
}

function versionText(value) {
  return shownText(value) ?? NO_VALUE;
}

const BADGE_TONES = Object.freeze({
  connected: 'ok',
  stale: 'warn',
  error: 'err',
  disconnected: 'idle',
  unknown: 'idle',
});

/** The badge of a status object, as `formatStatus` gives it. */
function statusBadge(status, opts = {}) {
  if (!isObject(status)) return 'unknown';
  return badgeOf(status, nowSecFrom(opts), staleAfterFrom(opts));
}

/**
 * The tone of a status object's headline, without building the texts (the
 * roll-ups and alert tones need only this).
 */
export function statusTone(status, opts = {}) {
  return BADGE_TONES[statusBadge(status, opts)];
}

/**
 * Badge and display strings of a status object. Options: `nowSec` (default
 * the wall clock) and `staleAfterSec` (default 600).
 */
export function formatStatus(status, opts = {}) {
  if (!isObject(status)) {
    return {
      badge: 'unknown',
      showConnectCta: true,
      lastSync: 'never',
      events: '0',
      error: null,
      daemonVersion: NO_VALUE,
      addonVersion: NO_VALUE,
    };
  }
  const nowSec = nowSecFrom(opts);
  const badge = badgeOf(status, nowSec, staleAfterFrom(opts));
  let error = lastErrorText(status.lastError);
  if (error === null && status.healthState === 'degraded') error = degradedModuleText(status.modules);
  const events = eventCountOf(status.eventsSyncedTotal);
  return {
    badge,
    showConnectCta: status.connected !== true || badge === 'stale',
    lastSync: lastSyncText(status.lastSyncAt, nowSec),
    events: events === null ? NO_VALUE : formatEventCount(events),
    error,
    daemonVersion: versionText(status.daemonVersion),
    addonVersion: versionText(status.addonVersion),
  };
}

/** Tone, headline and subline of a status object, from its badge. */
export function statusHeadline(status, opts = {}) {
  const formatted = formatStatus(status, opts);
  switch (formatted.badge) {
    case 'connected':
      if (!isUnixTime(status.lastSyncAt)) {
        return {
          tone: 'ok',
          headline: 'Connected — waiting for your first sync',
          subline: 'Log into WoW with the addon to send your first raid events.',
        };
      }
      return {
        tone: 'ok',
        headline: "You're all synced up",
        subline: `Runs quietly in the background · last synced ${formatted.lastSync}`,
      };
    case 'stale':
      return {
        tone: 'warn',
        headline: "Hasn't synced in a while",
        subline: 'The companion may not be running — open WoW or restart it.',
      };
    case 'error':
      // A recorded error is said in the member's words here; its own text
      // is the error line's details (shown once, not in both places). A
      // degraded module has no error line, so its text is the subline.
      return {
        tone: 'err',
        headline: 'Something needs a look',
        subline: status.lastError ? describeDaemonError(formatted.error).sentence : formatted.error || UNTOLD_ERROR,
      };
    case 'disconnected':
      return { tone: 'idle', headline: 'Not connected', subline: 'Waiting to link up with the guild.' };
    default:
      return { tone: 'idle', headline: 'Starting up…', subline: 'Checking the companion’s status.' };
  }
}
