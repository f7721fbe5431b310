// Which accounts the wizard's find step offers: every account of one game
// flavour, anniversary first, Classic Era only when no anniversary account
// exists (the Add Classic Era set-up offers the Classic Era ones). Pure.

import { ANNIVERSARY, CLASSIC_ERA } from '../model/profiles.js';
import { isAnniversaryCandidate, isEraCandidate } from '../model/wow-path.js';
import { isObject } from '../base/plain-values.js';

const ERA_FILE = 'QuorvaneEra.lua';

function listOf(value) {
  return Array.isArray(value) ? value : [];
}

/**
 * The anniversary accounts of a `detect-wow` answer: its `entries` when
 * present, else existing `candidates`, else `fresh` paths, all under
 * `_anniversary_` only.
 */
export function anniversaryCandidates(detectResult) {
  if (!isObject(detectResult)) return [];
  const entries = listOf(detectResult.entries);
  if (entries.length > 0) {
    return entries
      .filter((entry) => isObject(entry) && typeof entry.path === 'string' && isAnniversaryCandidate(entry.path))
      .map((entry) => ({ path: entry.path, fresh: entry.fresh === true }));
  }
  const existing = listOf(detectResult.candidates).filter(isAnniversaryCandidate);
  if (existing.length > 0) return existing.map((path) => ({ path, fresh: false }));
  return listOf(detectResult.fresh)
    .filter(isAnniversaryCandidate)
    .map((path) => ({ path, fresh: true }));
}

/**
 * The Classic Era accounts a `detect-wow` answer offers, from its `era`
 * list only (most recently active first). Fresh unless the daemon reports
 * the account's `QuorvaneEra.lua` as existing.
 */
export function eraCandidates(detectResult) {
  if (!isObject(detectResult) || !Array.isArray(detectResult.era)) return [];
  const candidates = [];
  for (const entry of detectResult.era) {
    if (!isObject(entry) || !isEraCandidate(entry.primary)) continue;
    const exists = isObject(entry.files) && entry.files[ERA_FILE] === true;
    candidates.push({ path: entry.primary, fresh: !exists });
  }
  return candidates;
}

/** The selection of one `detect-wow` answer: anniversary wins over Classic Era. */
export function buildWatchAllSelection(detectResult) {
  const anniversary = anniversaryCandidates(detectResult);
  if (anniversary.length > 0) return { flavor: ANNIVERSARY, list: anniversary };
  const era = eraCandidates(detectResult);
  if (era.length > 0) return { flavor: CLASSIC_ERA, list: era };
  return { flavor: null, list: [] };
}

/** A selection from a `profile-repair-plan` answer: its anniversary details, else Classic Era's. */
export function selectionFromRepairPlan(plan) {
  const details = isObject(plan) ? listOf(plan.details) : [];
  for (const flavor of [ANNIVERSARY, CLASSIC_ERA]) {
    const list = details
      .filter((d) => isObject(d) && d.profileId === flavor && typeof d.primaryPath === 'string' && d.primaryPath !== '')
      .map((d) => ({ path: d.primaryPath, fresh: d.fresh === true }));
    if (list.length > 0) return { flavor, list };
  }
  return { flavor: null, list: [] };
}
