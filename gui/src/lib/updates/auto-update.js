// The boot's two update operations, wired to the shell and the host: the
// silent update (at once and every 6 hours, once per page life) and the
// verification after a relaunch. Neither ever shows or focuses the window:
// a relaunch that did not come back up lights the tray and posts a
// notification. The silent update shares nothing with the dashboard's update
// check: it neither reads nor changes the update state or the rail pip.

import { isUpdateOffer, shellRelaunch, shellUpdater } from '../host/shell-updater.js';
import { currentShell } from '../host/shell-api.js';
import {
  clearPendingUpdate, pendingUpdateVersion, rememberPendingUpdate, runAutoUpdate, validUpdateVersion,
  waitForInstalledUpdate,
} from './update-flow.js';
import { failingTo, noteFailure } from '../base/report-failure.js';

export const AUTO_UPDATE_INTERVAL_MS = 21600000;

/**
 * `bridge` (start and stop capture, status and config reads, the tray, the
 * notification), `storage` (the page's local storage), and for tests
 * `getShell`, `setInterval` and `verify` ({ sleep, attempts } for the wait).
 */
export function createAutoUpdate({
  bridge,
  storage,
  getShell = currentShell,
  setInterval: every = (callback, ms) => globalThis.setInterval(callback, ms),
  verify = {},
}) {
  let hookInstalled = false;
  // The record the previous process left, read once, by the first of these
  // operations to run. The boot runs them before any screen that can start a
  // manual update, so the record is read before this page's own silent or
  // manual update can write one: a download still running in this process
  // must not be verified (and fail) as if it had been installed. It is not
  // read when the page's script first runs: the page's first storage access
  // opens its storage, and the page's load need not wait for that.
  let inheritedVersion; // undefined until read; then a version or null
  const inherited = () => {
    if (inheritedVersion === undefined) inheritedVersion = pendingUpdateVersion(storage);
    return inheritedVersion;
  };

  /** The silent update. Never throws and never waits for the member. */
  async function maybeAutoUpdate() {
    const previous = inherited();
    try {
      const updater = shellUpdater(getShell);
      if (!updater) return;
      const update = await updater.check();
      if (!isUpdateOffer(update)) return;
      // The previous process installed this very version, yet this process
      // (offered it, so older) is not it: that install did not start it.
      // Installing it again silently would only loop, whatever the server
      // says; a newer version, or the member's own "Update now", still runs.
      if (previous !== null && validUpdateVersion(update.version) === previous) return;
      await runAutoUpdate({
        downloadAndInstall: () => update.downloadAndInstall(),
        stopCapture: bridge.stopCapture,
        relaunch: shellRelaunch(getShell),
        expectedVersion: update.version,
        rememberPending: (version) => rememberPendingUpdate(storage, version),
        clearPending: () => clearPendingUpdate(storage),
      });
    } catch (error) {
      // Update problems never block the app; the next timer or launch tries again.
      noteFailure('auto-update', error);
    }
  }

  /** Runs the silent update now and every 6 hours; only the first call does anything. */
  function installAutoUpdateHook() {
    if (hookInstalled) return;
    hookInstalled = true;
    void maybeAutoUpdate();
    every(() => void maybeAutoUpdate(), AUTO_UPDATE_INTERVAL_MS);
  }

  /**
   * After a relaunch: waits for the expected daemon version (the record the
   * previous process left) and every Classic Era account to come up. Success
   * clears the record, unless an update of this launch has replaced it since,
   * and the tray; failure lights the tray and posts the notification, and
   * keeps the record so the next launch verifies again.
   */
  async function verifyPendingUpdateRelaunch() {
    const expected = inherited();
    if (expected === null) return;
    const result = await waitForInstalledUpdate({
      expectedVersion: expected,
      startCapture: bridge.startCapture,
      readStatus: bridge.readStatus,
      readConfig: bridge.readConfig,
      ...verify,
    });
    if (result.ok) {
      if (pendingUpdateVersion(storage) === expected) clearPendingUpdate(storage);
      await bridge.setTrayAttention(false).catch(failingTo('update verify: tray attention'));
      return;
    }
    await bridge.setTrayAttention(true).catch(failingTo('update verify: tray attention'));
    await bridge.notifyUpdateRecoveryFailed(expected);
  }

  return { maybeAutoUpdate, installAutoUpdateHook, verifyPendingUpdateRelaunch };
}
