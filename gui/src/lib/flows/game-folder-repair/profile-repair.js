// The model of the game-folder repair: what a repair plan (or an applied
// repair's summary) says in the member's words, and which profiles a repair
// left unlinked. Pure.

import { isObject } from '../../base/plain-values.js';

const REPAIR_PRIMARY_ACTION = 'Repair all';
export const NO_ACCOUNTS_COPY = 'No WoW accounts were found yet. Choose the World of Warcraft folder to continue.';

function profilesOf(planOrSummary) {
  if (!isObject(planOrSummary)) return {};
  if (isObject(planOrSummary.summary) && isObject(planOrSummary.summary.profiles)) return planOrSummary.summary.profiles;
  if (isObject(planOrSummary.profiles)) return planOrSummary.profiles;
  return {};
}

function countOf(entry, missing) {
  if (!isObject(entry) || entry.accountCount === undefined || entry.accountCount === null) return missing;
  const n = Number(entry.accountCount);
  return Number.isFinite(n) ? n : missing;
}

const plural = (n) => (n === 1 ? '' : 's');

function detailLine(entry, profiles) {
  if (!isObject(entry)) return null;
  const path = entry.primaryPath || entry.installRoot;
  if (!path) return null;
  const profile = profiles[entry.profileId];
  const label = (isObject(profile) && profile.displayName) || entry.profileId || 'Game';
  const account = entry.accountId !== undefined && entry.accountId !== null && entry.accountId !== ''
    ? `, account ${entry.accountId}` : '';
  return `${label}${account}: ${path}`;
}

/**
 * What a plan or summary says: one row per game, the totals, the one
 * action ("Repair all": every account is repaired, none is picked), the
 * copy above the rows and the technical detail lines.
 */
export function repairSummaryModel(planOrSummary) {
  const profiles = profilesOf(planOrSummary);
  const rows = Object.entries(profiles).map(([profileId, entry]) => {
    const n = countOf(entry, 0);
    const label = isObject(entry) && entry.displayName ? String(entry.displayName) : profileId;
    return { profileId, label, detail: `${n} account${plural(n)}` };
  });
  const totalAccounts = Object.values(profiles).reduce((sum, entry) => sum + countOf(entry, 0), 0);
  const gameCount = rows.filter((row) => !row.detail.startsWith('0 ')).length;
  const details = (isObject(planOrSummary) && Array.isArray(planOrSummary.details) ? planOrSummary.details : [])
    .map((entry) => detailLine(entry, profiles))
    .filter((line) => line !== null);
  const primaryCopy = totalAccounts > 0
    ? `Found ${totalAccounts} account${plural(totalAccounts)} across ${gameCount} game${plural(gameCount)}. Every account will be repaired automatically.`
    : NO_ACCOUNTS_COPY;
  return {
    rows,
    totalAccounts,
    gameCount,
    primaryAction: REPAIR_PRIMARY_ACTION,
    allowsAccountSelection: false,
    primaryCopy,
    details,
  };
}

/** Profiles, in map order, that have accounts (missing counts as some) and are not linked. */
export function unpairedProfileIds(summary) {
  return Object.entries(profilesOf(summary))
    .filter(([, entry]) => countOf(entry, 1) > 0 && !(isObject(entry) && entry.paired === true))
    .map(([id]) => id);
}
