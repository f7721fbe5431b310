// Game profiles: labels, the dashboard's tabs, a profile's slice of status
// and configuration, per-profile module patches and the roll-up of health
// tones. When neither file carries a `profiles` map the daemon predates
// profiles and everything answers as a single-game install would.

import { statusTone } from './status-format.js';
import { isObject } from '../base/plain-values.js';

export const ANNIVERSARY = 'anniversary';
export const CLASSIC_ERA = 'classic_era';

const PROFILE_LABELS = Object.freeze({
  [ANNIVERSARY]: 'Anniversary (TBC)',
  [CLASSIC_ERA]: 'Classic Era',
});

/** Health tones from best to worst. */
const TONES = Object.freeze(['ok', 'idle', 'warn', 'err']);

const SLICE_FIELDS = [
  'connected',
  'lastSyncAt',
  'lastError',
  'eventsSyncedTotal',
  'watermark',
  'healthState',
  'modules',
];
const DAEMON_WIDE_FIELDS = ['updatedAt', 'daemonVersion', 'addonVersion'];

function profilesMap(data) {
  return isObject(data) && isObject(data.profiles) ? data.profiles : null;
}

function isDefault(profile) {
  return profile === undefined || profile === null || profile === '' || profile === ANNIVERSARY;
}

/** The profile id itself, or `anniversary` for a missing or empty one. */
export function profileOrDefault(profile) {
  return typeof profile === 'string' && profile !== '' ? profile : ANNIVERSARY;
}

/** The display label of a profile id. */
export function profileLabel(name) {
  if (Object.hasOwn(PROFILE_LABELS, name)) return PROFILE_LABELS[name];
  const words = String(name ?? '')
    .replaceAll('_', ' ')
    .trim()
    .split(/ +/)
    .filter((word) => word !== '');
  return words.map((word) => word.charAt(0).toUpperCase() + word.slice(1)).join(' ');
}

/** True when status or configuration carries a `profiles` map. */
export function daemonSupportsProfiles(status, config) {
  return profilesMap(status) !== null || profilesMap(config) !== null;
}

/** True when any profile entry of the configuration is durably paired. */
export function anyProfilePaired(config) {
  const profiles = profilesMap(config);
  if (!profiles) return false;
  return Object.values(profiles).some((entry) => isObject(entry) && entry.paired === true);
}

function manifestEntries(manifest) {
  // The manifest is the `profiles` list of the daemon's answer; the whole
  // answer object is accepted too.
  if (Array.isArray(manifest)) return manifest;
  if (isObject(manifest) && Array.isArray(manifest.profiles)) return manifest.profiles;
  return [];
}

/** The dashboard's profile tabs; empty when profiles are not supported. */
export function profileTabs(status, config, manifest) {
  if (!daemonSupportsProfiles(status, config)) return [];
  const entries = manifestEntries(manifest).filter(isObject);
  const ids = [ANNIVERSARY];
  if (entries.length > 0) {
    for (const entry of entries) ids.push(entry.id);
  } else {
    ids.push(CLASSIC_ERA);
  }
  ids.push(...Object.keys(profilesMap(config) ?? {}));
  ids.push(...Object.keys(profilesMap(status) ?? {}));

  const configProfiles = profilesMap(config) ?? {};
  const seen = new Set();
  const tabs = [];
  for (const id of ids) {
    if (typeof id !== 'string' || id === '' || seen.has(id)) continue;
    seen.add(id);
    const named = entries.find((entry) => entry.id === id);
    const label =
      named && typeof named.displayName === 'string' && named.displayName !== ''
        ? named.displayName
        : profileLabel(id);
    const configured = id === ANNIVERSARY || isObject(configProfiles[id]);
    tabs.push({ id, label, configured });
  }
  return tabs;
}

/**
 * A profile's slice of status, shaped like a status object (with the
 * daemon-wide clock and versions), or null.
 */
export function statusSliceFor(status, profile) {
  if (!isObject(status)) return null;
  if (isDefault(profile)) return status;
  const slice = profilesMap(status)?.[profile];
  if (!isObject(slice)) return null;
  const shaped = {};
  for (const field of SLICE_FIELDS) shaped[field] = slice[field];
  for (const field of DAEMON_WIDE_FIELDS) shaped[field] = status[field];
  return shaped;
}

/** A profile's slice of the configuration, or null. */
export function configSliceFor(config, profile) {
  if (!isObject(config)) return null;
  if (isDefault(profile)) return config;
  const entry = profilesMap(config)?.[profile];
  return isObject(entry) ? entry : null;
}

/**
 * The configuration patch that saves a module selection for a profile. The
 * default profile writes the top-level `modules` only; another profile gets
 * the complete `profiles` map back with only its `modules` replaced, because
 * the configuration merge is shallow.
 */
export function profileModulesPatch(config, profile, modules) {
  if (isDefault(profile)) return { modules };
  const profiles = { ...(profilesMap(config) ?? {}) };
  const entry = isObject(profiles[profile]) ? profiles[profile] : {};
  profiles[profile] = { ...entry, modules };
  return { profiles };
}

function toneRank(tone) {
  const rank = TONES.indexOf(tone);
  return rank < 0 ? 0 : rank;
}

/** b when it ranks strictly worse than a, else a. */
export function worseTone(a, b) {
  return toneRank(b) > toneRank(a) ? b : a;
}

function otherProfileIds(status) {
  return Object.keys(profilesMap(status) ?? {}).filter((id) => id !== ANNIVERSARY);
}

/** The tone of the rail and header dot: the worst of every reported profile. */
export function rollupTone(status, opts = {}) {
  let tone = statusTone(status, opts);
  for (const id of otherProfileIds(status)) {
    const slice = statusSliceFor(status, id);
    if (slice) tone = worseTone(tone, statusTone(slice, opts));
  }
  return tone;
}

/**
 * The tone that may light the tray's attention state: only durably paired
 * profiles count, since a never-paired profile sits at idle for ever.
 */
export function actionableRollupTone(status, config, opts = {}) {
  const paired = isObject(config) && config.paired === true;
  let tone = paired ? statusTone(status, opts) : 'ok';
  const configProfiles = profilesMap(config) ?? {};
  for (const id of otherProfileIds(status)) {
    const entry = configProfiles[id];
    if (!isObject(entry) || entry.paired !== true) continue;
    const slice = statusSliceFor(status, id);
    if (slice) tone = worseTone(tone, statusTone(slice, opts));
  }
  return tone;
}

function tabIds(tabs) {
  return tabs.map((tab) => (isObject(tab) ? tab.id : tab));
}

/**
 * The selected profile tab, a state of its own beside the dashboard's route.
 */
export function createProfileState(initial = ANNIVERSARY) {
  let current = typeof initial === 'string' && initial !== '' ? initial : ANNIVERSARY;
  return {
    selected() {
      return current;
    },
    select(id, tabs) {
      if (Array.isArray(tabs) && !tabIds(tabs).includes(id)) return false;
      if (id === current) return false;
      current = id;
      return true;
    },
    reconcile(tabs) {
      const ids = Array.isArray(tabs) ? tabIds(tabs) : [];
      if (ids.length === 0) {
        const changed = current !== ANNIVERSARY;
        current = ANNIVERSARY;
        return changed;
      }
      if (ids.includes(current)) return false;
      current = ids[0];
      return true;
    },
  };
}
