// Watched accounts: every game account of a profile is watched. This holds
// which accounts a profile watches according to config.json, how newly
// detected accounts merge in without moving the primary, how failed stub
// files are handled, and the counts the confirm texts use. Pure.

import { ANNIVERSARY, profileOrDefault } from './profiles.js';
import { isNonEmptyText as isPath, isObject } from '../base/plain-values.js';

function profileEntry(config, profile) {
  if (!isObject(config) || !isObject(config.profiles)) return null;
  const entry = config.profiles[profile];
  return isObject(entry) ? entry : null;
}

/** Two paths with the same key are the same account. */
function pathKey(path) {
  return String(path).replaceAll('\\', '/').toLowerCase();
}

/**
 * The profile's configured account paths: its `accounts` list, else the
 * entry's own path, else (default profile only) the top-level path.
 */
export function configuredAccountPaths(config, profile) {
  const id = profileOrDefault(profile);
  const entry = profileEntry(config, id);
  if (entry && Array.isArray(entry.accounts) && entry.accounts.length > 0) {
    return entry.accounts
      .map((account) => (isObject(account) ? account.savedVariablesPath : undefined))
      .filter(isPath);
  }
  if (entry && isPath(entry.savedVariablesPath)) return [entry.savedVariablesPath];
  if (id === ANNIVERSARY && isObject(config) && isPath(config.savedVariablesPath)) {
    return [config.savedVariablesPath];
  }
  return [];
}

/**
 * The install folder of an account path (the segments before the flavour
 * folder, which sits just before the last `WTF`), joined with forward
 * slashes and lower-cased; null when it cannot be derived.
 */
export function installRootOf(path) {
  if (typeof path !== 'string') return null;
  const segments = path.split(/[\\/]/);
  const wtf = segments.lastIndexOf('WTF');
  if (wtf < 2) return null;
  return segments.slice(0, wtf - 1).join('/').toLowerCase();
}

/** How many accounts and distinct installs a list of paths covers. */
export function watchAllSummary(paths) {
  const list = Array.isArray(paths) ? paths.filter(isPath) : [];
  const roots = new Set();
  let underivable = 0;
  for (const path of list) {
    const root = installRootOf(path);
    if (root === null) underivable += 1;
    else roots.add(root);
  }
  return { count: list.length, installs: roots.size + underivable };
}

/**
 * The account list to write: the configured paths first (the primary stays
 * in slot 0 with its exact text), then newly detected ones in the order
 * given; the first path met for a key wins.
 */
export function reconcileWatchAllAccounts(config, profile, detectedPaths) {
  const detected = Array.isArray(detectedPaths) ? detectedPaths.filter(isPath) : [];
  const seen = new Set();
  const accounts = [];
  for (const path of [...configuredAccountPaths(config, profile), ...detected]) {
    const key = pathKey(path);
    if (seen.has(key)) continue;
    seen.add(key);
    accounts.push({ savedVariablesPath: path });
  }
  return {
    accounts,
    savedVariablesPath: accounts.length > 0 ? accounts[0].savedVariablesPath : null,
  };
}

/**
 * Which accounts go ahead after the empty stub files were created. On a
 * fresh setup the first entry (the most recently active account) becomes
 * the primary, so its failure stops the step rather than promoting a less
 * active account.
 */
export function resolveStubOutcome(entries, freshSetup) {
  const present = Array.isArray(entries) ? entries.filter((entry) => entry != null) : [];
  const paths = [];
  const skipped = [];
  for (const entry of present) {
    if (entry.stubOk === false) skipped.push(entry.path);
    else paths.push(entry.path);
  }
  let reason = null;
  if (paths.length === 0) reason = 'all_failed';
  else if (freshSetup === true && present[0].stubOk === false) reason = 'primary_failed';
  return { proceed: reason === null, paths, skipped, reason };
}

/**
 * The configuration patch that watches every detected account of a profile:
 * the complete `profiles` map (the merge is shallow) with this profile's
 * entry rebuilt, plus the top-level primary path for the default profile.
 */
export function watchAllAccountsPatch(config, profile, detectedPaths) {
  const id = profileOrDefault(profile);
  const { accounts, savedVariablesPath } = reconcileWatchAllAccounts(config, id, detectedPaths);
  const profiles =
    isObject(config) && isObject(config.profiles) ? { ...config.profiles } : {};
  const entry = profileEntry(config, id) ?? {};
  profiles[id] = {
    ...entry,
    savedVariablesPath,
    accounts,
    manageAddons: entry.manageAddons ?? true,
    modules: entry.modules ?? {},
    paired: entry.paired === true,
  };
  const patch = { profiles };
  if (id === ANNIVERSARY) patch.savedVariablesPath = savedVariablesPath;
  return patch;
}
