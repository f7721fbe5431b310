// The dashboard's uninstall action (Settings' "Confirm uninstall"). It asks
// the host's verified uninstall first: that stops capture, has the daemon
// purge, starts this installation's own uninstaller and ends the program.
// A copy the host cannot verify as installed (no registration, or one that
// points elsewhere) is refused before anything is touched; then the data is
// still removed page-side (stop capture, the daemon's purge) and the member
// finishes through the system's list of installed programs. The bridge is a
// parameter.

import { errorText } from '../base/plain-values.js';
import { failingTo } from '../base/report-failure.js';

// The native uninstall's failures after it has started acting (capture
// stopped, purge run or attempted): these are reported, never papered over
// with a second purge.
const ACTED_PREFIXES = Object.freeze([
  'cannot resolve daemon resource:',
  'failed to launch Zevovevor purge:',
  'Zevovevor purge failed with status',
  'failed to launch native uninstaller:',
]);

/** Whether a native uninstall failure came after it had started acting. */
function nativeUninstallActed(text) {
  const message = errorText(text);
  return ACTED_PREFIXES.some((prefix) => message.startsWith(prefix));
}

/**
 * Builds the action. It resolves with { programRemoved: true } once the
 * uninstaller has been started (the host then ends), or { programRemoved:
 * false } after the page-side clean-up; it rejects with the failure's text.
 */
export function createUninstallAction({ bridge }) {
  async function purgeData() {
    // The purge goes ahead; stopping first only spares it a race.
    await bridge.stopCapture().catch(failingTo('uninstall: stop capture'));
    await bridge.purge();
    return { programRemoved: false };
  }

  return async function uninstall() {
    try {
      await bridge.uninstallZevovevor();
      return { programRemoved: true };
    } catch (error) {
      if (nativeUninstallActed(error)) throw errorText(error);
      return purgeData();
    }
  };
}
