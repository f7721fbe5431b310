// What the wizard and the dashboard share for the life of the page: the
// game the find step chose, the AddOns folder of its first account, the
// game tab the dashboard last showed (a dashboard mounted again, after a
// link for instance, opens on it) and when the set-up or a link last
// started capture (the dashboard stays calm while that capture starts).
// The entry script creates one session and hands it to both.

import { textOrNull } from '../base/plain-values.js';
import { ANNIVERSARY } from './profiles.js';

export function createSession() {
  let addonsDir = null;
  let wizardProfile = null;
  let dashboardProfile = ANNIVERSARY;
  let captureStartedAt = null;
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
    /** The game tab the dashboard showed last, `anniversary` at first. */
    dashboardProfile: () => dashboardProfile,
    /** Remembers the dashboard's chosen game tab. */
    rememberDashboardProfile(profile) {
      dashboardProfile = textOrNull(profile) ?? ANNIVERSARY;
    },
    /** When the set-up or a link last started capture (ms since the epoch), or null. */
    captureStartedAt: () => captureStartedAt,
    /** Remembers that the set-up or a link started capture at `atMs`. */
    noteCaptureStart(atMs) {
      captureStartedAt = typeof atMs === 'number' && Number.isFinite(atMs) ? atMs : null;
    },
  };
}
