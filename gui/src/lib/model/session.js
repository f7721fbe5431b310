// What the wizard and the dashboard share for the life of the page: the
// game the find step chose and the AddOns folder of its first account. The
// entry script creates one session and hands it to both.

import { textOrNull } from '../base/plain-values.js';
import { ANNIVERSARY } from './profiles.js';

export function createSession() {
  let addonsDir = null;
  let wizardProfile = null;
  return {
    /** The AddOns folder the find step remembered, or null. */
    addonsDir: () => addonsDir,
    /** The profile the find step chose, else `anniversary`. */
    wizardProfile: () => wizardProfile ?? ANNIVERSARY,
    /** Remembers the find step's outcome: the folder (or null) and the game's profile. */
    rememberFoundWow({ addonsDir: folder = null, profile = null } = {}) {
      addonsDir = textOrNull(folder);
      wizardProfile = textOrNull(profile);
    },
  };
}
