// Account rows and alert tones: one row per configured account of a profile,
// zipped with the health the daemon reports for it, and the four tones the
// dashboard poll consumes. Per-account health comes only from the status's
// per-account map. Pure; the clock is an option.

import { statusHeadline, statusTone } from './status-format.js';
import { ANNIVERSARY, actionableRollupTone, profileOrDefault, rollupTone, worseTone } from './profiles.js';
import { configuredAccountPaths } from './watch-all-accounts.js';
import { isObject } from '../base/plain-values.js';

const ACCOUNT_TONE_LABELS = Object.freeze({
  ok: 'All good',
  warn: 'Attention',
  err: 'Error',
  idle: 'Idle',
});

function zeroOrAbsent(value) {
  return value === undefined || value === null || value === 0;
}

/**
 * An account that was used once but never produced add-on data for this
 * game: idle, not broken. Any sign of an earlier sync keeps "no_db" an error.
 */
export function isDormantNoDbSlice(slice) {
  return (
    isObject(slice) &&
    slice.connected !== true &&
    slice.lastError === 'no_db' &&
    (slice.lastSyncAt === undefined || slice.lastSyncAt === null) &&
    zeroOrAbsent(slice.eventsSyncedTotal) &&
    zeroOrAbsent(slice.watermark)
  );
}

/** Tone and label of one account row. */
export function accountRowPresentation(slice) {
  if (!isObject(slice)) return { tone: 'idle', label: 'Not yet reported' };
  if (isDormantNoDbSlice(slice)) return { tone: 'idle', label: 'No recent game data' };
  // A row carries no clock of its own, so it never reads as stale.
  const tone = statusTone(clockedSlice(slice, undefined));
  return { tone, label: ACCOUNT_TONE_LABELS[tone] ?? ACCOUNT_TONE_LABELS.idle };
}

/**
 * The account id of a SavedVariables path: the segment after `Account`
 * after the last `WTF`; empty when the path has another shape.
 */
export function acctKeyFromPath(path) {
  if (typeof path !== 'string') return '';
  // The last segment that is exactly `WTF`, found without splitting the
  // whole path (the diagnostics report and the poll run this per account).
  let at = path.lastIndexOf('WTF');
  while (at >= 0 && !(isSegmentEdge(path, at - 1) && isSegmentEdge(path, at + 3))) {
    at = at === 0 ? -1 : path.lastIndexOf('WTF', at - 1);
  }
  if (at < 0 || at + 3 >= path.length) return '';
  const [account, key] = path.slice(at + 4).split(/[\\/]/, 2);
  return account === 'Account' ? key ?? '' : '';
}

function isSegmentEdge(path, index) {
  return index < 0 || index >= path.length || path[index] === '/' || path[index] === '\\';
}

/**
 * 32-bit FNV-1a over the UTF-16 code units of the path with backslashes
 * turned into forward slashes and lower-cased, as 8 lower-case hex digits.
 * The daemon computes the same fingerprint for duplicate account ids.
 */
export function pathFingerprint(path) {
  const normalized = String(path).replaceAll('\\', '/').toLowerCase();
  let hash = 0x811c9dc5;
  for (let i = 0; i < normalized.length; i += 1) {
    hash ^= normalized.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

/** The key the daemon reports an account under. */
export function accountStatusKey(path, duplicateAccountId = false) {
  return statusKeyOf(acctKeyFromPath(path), path, duplicateAccountId === true);
}

function statusKeyOf(id, path, duplicate) {
  return duplicate && id !== '' ? `${id}@${pathFingerprint(path)}` : id;
}

/** The profile's per-account slice map, empty when absent. */
export function accountSlicesFor(status, profile) {
  const id = profileOrDefault(profile);
  if (!isObject(status) || !isObject(status.profiles)) return {};
  const entry = status.profiles[id];
  if (!isObject(entry) || !isObject(entry.accounts)) return {};
  return entry.accounts;
}

/** One row per configured account of the profile, in config order. */
export function accountRows(config, status, profile) {
  const paths = configuredAccountPaths(config, profileOrDefault(profile));
  const slices = accountSlicesFor(status, profile);
  const ids = paths.map(acctKeyFromPath);
  const counts = new Map();
  for (const id of ids) counts.set(id, (counts.get(id) ?? 0) + 1);
  return paths.map((path, index) => {
    const id = ids[index];
    const statusKey = statusKeyOf(id, path, counts.get(id) > 1);
    const slice = Object.hasOwn(slices, statusKey) && isObject(slices[statusKey]) ? slices[statusKey] : null;
    return {
      key: id !== '' ? id : `#${index + 1}`,
      statusKey,
      path,
      isPrimary: index === 0,
      slice,
    };
  });
}

/**
 * Whether the daemon has really reported on an account. A fresh seeded slice
 * (never connected, synced, failed or counted) is not a report.
 */
export function isReportedSlice(slice) {
  if (!isObject(slice) || isDormantNoDbSlice(slice)) return false;
  return (
    slice.connected === true ||
    (slice.lastSyncAt !== undefined && slice.lastSyncAt !== null) ||
    Boolean(slice.lastError) ||
    (typeof slice.eventsSyncedTotal === 'number' && slice.eventsSyncedTotal > 0)
  );
}

const TONE_RANK = { ok: 0, idle: 1, warn: 2, err: 3 };

/**
 * An account slice as status formatting reads it, with the daemon-wide
 * `updatedAt` (account slices carry no clock of their own). A fixed-shape
 * copy: spreading hundreds of differently shaped slices per poll is slow.
 */
function clockedSlice(slice, updatedAt) {
  return {
    connected: slice.connected,
    lastSyncAt: slice.lastSyncAt,
    lastError: slice.lastError,
    eventsSyncedTotal: slice.eventsSyncedTotal,
    watermark: slice.watermark,
    healthState: slice.healthState,
    modules: slice.modules,
    daemonVersion: slice.daemonVersion,
    addonVersion: slice.addonVersion,
    updatedAt,
  };
}

// The reported account with the worst headline tone and that tone, or null;
// the first in key order wins among equals. No texts are built.
function worstReportedSlice(status, profile, opts) {
  const slices = accountSlicesFor(status, profile);
  const updatedAt = isObject(status) ? status.updatedAt : undefined;
  let worst = null;
  for (const key of Object.keys(slices)) {
    const slice = slices[key];
    if (!isReportedSlice(slice)) continue;
    const tone = statusTone(clockedSlice(slice, updatedAt), opts);
    if (worst === null || TONE_RANK[tone] > TONE_RANK[worst.tone]) worst = { key, slice, tone };
  }
  return worst;
}

/**
 * The reported account with the worst headline tone, judged with the
 * daemon-wide `updatedAt`; the first in key order wins among equals.
 */
export function worstReportedAccount(status, profile, opts = {}) {
  const worst = worstReportedSlice(status, profile, opts);
  if (worst === null) return null;
  // Only the worst account's texts are needed.
  const updatedAt = isObject(status) ? status.updatedAt : undefined;
  const headline = statusHeadline(clockedSlice(worst.slice, updatedAt), opts);
  return { key: worst.key, slice: worst.slice, headline };
}

/**
 * The four alert tones of one poll: the dot, the health alarm's tone and
 * corroborating error, and the tray's paired-aware attention tone.
 */
export function deriveAlertTones(status, config, opts = {}) {
  // Tones only: the poll runs this every few seconds, hidden or not, and
  // needs none of the headlines' texts.
  const worst = worstReportedSlice(status, ANNIVERSARY, opts);
  const accountsTone = worst ? worst.tone : 'ok';
  const paired = isObject(config) && config.paired === true;
  const topLevelError = isObject(status) && status.lastError ? status.lastError : null;
  const accountError = worst && worst.slice.lastError ? worst.slice.lastError : null;
  const actionable = actionableRollupTone(status, config, opts);
  return {
    dotTone: worseTone(rollupTone(status, opts), accountsTone),
    alarmTone: worseTone(statusTone(status, opts), accountsTone),
    alarmError: topLevelError ?? accountError,
    attentionTone: paired ? worseTone(actionable, accountsTone) : actionable,
  };
}
