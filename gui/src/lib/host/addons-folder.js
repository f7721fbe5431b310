// The game's AddOns folder for a profile, as the add-on installs and the
// module lists need it. The configuration read is a parameter.

import { addonsDirFromCandidate } from './daemon-client.js';
import { ANNIVERSARY, configSliceFor } from '../model/profiles.js';
import { failingTo } from '../base/report-failure.js';

/**
 * The game's AddOns folder for a profile: for the default profile the folder
 * the wizard remembered, else the one derived from the config's top-level
 * `savedVariablesPath`; for another profile the one derived from that
 * profile's `savedVariablesPath`. Null when unknown.
 */
export function addonsDirForProfile(config, profile, remembered = null) {
  const isDefault = !profile || profile === ANNIVERSARY;
  if (isDefault && typeof remembered === 'string' && remembered !== '') return remembered;
  const slice = configSliceFor(config, isDefault ? ANNIVERSARY : profile);
  const path = slice && typeof slice.savedVariablesPath === 'string' ? slice.savedVariablesPath : '';
  return path ? addonsDirFromCandidate(path) : null;
}

/**
 * The same, reading the configuration only when the session remembers no
 * folder for the default profile. A failed read counts as no configuration.
 */
export async function resolveAddonsDir({ session, readConfig }, profile) {
  const isDefault = !profile || profile === ANNIVERSARY;
  const remembered = session.addonsDir();
  if (isDefault && remembered !== null) return remembered;
  const config = await readConfig().catch(failingTo('AddOns folder: read config', null));
  return addonsDirForProfile(config, profile);
}
