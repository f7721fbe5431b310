// The speed bump before a link: is an installation of the game being linked
// found on this PC? Linking the wrong game is easy to do and hard to notice,
// so without one the member is asked to confirm. Pure.

import { ANNIVERSARY, profileOrDefault } from './profiles.js';
import { isObject } from '../base/plain-values.js';
import { hasFolderSegment } from './wow-path.js';

const ANNIVERSARY_FOLDER = '_anniversary_';
const CLASSIC_ERA_FOLDER = '_classic_era_';

function list(value) {
  return Array.isArray(value) ? value : [];
}

/**
 * True when a `detect-wow` answer shows an install of the profile's game.
 * The default profile reads the `entries` list when there is one (even an
 * empty one), else the plain `candidates` and `fresh` paths; any other
 * profile reads the `era` list. A missing answer (the daemon failed) has none.
 */
export function hasDetectedInstall(detectResult, profile) {
  if (!isObject(detectResult)) return false;
  if (profileOrDefault(profile) === ANNIVERSARY) {
    if (Array.isArray(detectResult.entries)) {
      return detectResult.entries.some((entry) => isObject(entry) && hasFolderSegment(entry.path, ANNIVERSARY_FOLDER));
    }
    return [...list(detectResult.candidates), ...list(detectResult.fresh)]
      .some((path) => hasFolderSegment(path, ANNIVERSARY_FOLDER));
  }
  return list(detectResult.era).some(
    (entry) => isObject(entry) && typeof entry.primary === 'string' && hasFolderSegment(entry.primary, CLASSIC_ERA_FOLDER),
  );
}

/** True when the wrong-game confirmation must come before the link. */
export function needsWrongTabConfirm(detectResult, profile) {
  return !hasDetectedInstall(detectResult, profile);
}
