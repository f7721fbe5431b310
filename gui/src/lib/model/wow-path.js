// Reading WoW account paths: the game flavour folder a SavedVariables path
// sits under, its display name, the account, and whether any profile has a
// path configured. Pure.

import { acctKeyFromPath } from './account-status.js';
import { isNonEmptyText as isPath, isObject } from '../base/plain-values.js';

/** Display names of the known flavour folders. */
const FLAVOR_NAMES = Object.freeze({
  _anniversary_: 'Anniversary (TBC)',
  _classic_era_: 'Classic Era',
  _classic_: 'Classic Progression',
  _retail_: 'Retail',
});

/**
 * The display name of a flavour folder: the known name, else the folder
 * without its outer underscores, inner underscores as blanks, each word
 * capitalised. A name of underscores only stays as it is; empty is null.
 */
export function flavorFriendlyName(flavor) {
  if (!isPath(flavor)) return null;
  if (Object.hasOwn(FLAVOR_NAMES, flavor)) return FLAVOR_NAMES[flavor];
  const inner = flavor.replace(/^_+|_+$/g, '');
  if (inner === '') return flavor;
  return inner
    .split('_')
    .map((word) => (word === '' ? word : word.charAt(0).toUpperCase() + word.slice(1)))
    .join(' ');
}

/** The flavour folder of a path: the segment before the last `WTF`, when that is not the first segment. */
export function flavorOfPath(path) {
  if (typeof path !== 'string') return null;
  const segments = path.split(/[\\/]/);
  const wtf = segments.lastIndexOf('WTF');
  if (wtf < 2) return null;
  return segments[wtf - 1] === '' ? null : segments[wtf - 1];
}

/**
 * What a configuration (or profile entry) says about its WoW path.
 * `present` says only that a path is configured, not that it parses.
 */
export function formatWowPath(config) {
  const path = isObject(config) && isPath(config.savedVariablesPath) ? config.savedVariablesPath : null;
  if (path === null) {
    return { present: false, path: null, flavor: null, flavorName: null, account: null };
  }
  const flavor = flavorOfPath(path);
  const account = acctKeyFromPath(path);
  return {
    present: true,
    path,
    flavor,
    flavorName: flavorFriendlyName(flavor),
    account: account === '' ? null : account,
  };
}

/** True when the path has `folder` as a whole segment between two slashes. */
export function hasFolderSegment(path, folder) {
  if (typeof path !== 'string') return false;
  const segments = path.split(/[\\/]/);
  return segments.slice(1, -1).includes(folder);
}

/** True when the path lies under an `_anniversary_` folder. */
export function isAnniversaryCandidate(path) {
  return hasFolderSegment(path, '_anniversary_');
}

/** True when the path lies under a `_classic_era_` folder. */
export function isEraCandidate(path) {
  return hasFolderSegment(path, '_classic_era_');
}

/** True when the default profile or any profile entry has a WoW path configured. */
export function hasAnyConfiguredWowPath(config) {
  if (!isObject(config)) return false;
  if (isPath(config.savedVariablesPath)) return true;
  if (!isObject(config.profiles)) return false;
  return Object.values(config.profiles).some(
    (entry) => isObject(entry) && isPath(entry.savedVariablesPath),
  );
}
