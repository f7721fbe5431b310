// The shell's updater and process-relaunch facilities as the update code
// uses them. The global API is looked up at each call, never at module load;
// a shell without them (a build without the updater) answers null.

import { currentShell } from './shell-api.js';

/** The updater facility when it offers a check operation, else null. */
export function shellUpdater(getShell = currentShell) {
  const updater = getShell()?.updater;
  return updater && typeof updater.check === 'function' ? updater : null;
}

/** The shell's process relaunch when it offers one, else undefined (the update step skips it). */
export function shellRelaunch(getShell = currentShell) {
  const process = getShell()?.process;
  return process && typeof process.relaunch === 'function' ? () => process.relaunch() : undefined;
}

/** True for an update object the updater's check answered with a version. */
export function isUpdateOffer(update) {
  return Boolean(update) && typeof update === 'object' && typeof update.version === 'string'
    && update.version.trim() !== '';
}
