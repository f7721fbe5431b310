// The dashboard's shared update check and the visible install. It reaches
// the shell's updater facility (and process relaunch) through host/'s shell
// updater, looked up at each check.
// The state it publishes is the one the rail pip, the Status view and the
// Updates view render.

import { isNonEmptyText, errorText } from '../base/plain-values.js';
import { pageStorage } from '../base/page-storage.js';
import { isUpdateOffer, shellRelaunch, shellUpdater } from '../host/shell-updater.js';
import { fetchLatestManifest } from './update-manifest.js';
import { clearPendingUpdate, rememberPendingUpdate, runManualUpdate } from './update-flow.js';
import { deriveUpdateState, firstKnownVersion, initialUpdateState, unsupportedUpdateState } from './update-state.js';
import { createSubscriberSet } from '../base/subscriber-set.js';
import { currentShell } from '../host/shell-api.js';
import { failingTo } from '../base/report-failure.js';

const NO_UPDATE_AVAILABLE = 'no update available';

const firstText = (...values) => values.find(isNonEmptyText) ?? '';

/**
 * `lastDaemonVersion()` is the last poll's status `daemonVersion`, and
 * `readStatus()` the status when the poll has none yet (the dashboard hands
 * the poll's read; by default the bridge reads status.json);
 * `onPublish(state)` runs at each new state before the subscribers. Tests
 * inject `getShell`, `fetchManifest` and `storage`.
 */
export function createUpdateCheck({
  bridge,
  lastDaemonVersion,
  readStatus = () => bridge.readStatus(),
  onPublish,
  getShell = currentShell,
  fetchManifest = fetchLatestManifest,
  storage = pageStorage,
}) {
  let state = initialUpdateState();
  let pending = null; // the update object of the updater's last check
  let running = null; // the check in flight, if any
  const subscribers = createSubscriberSet('update check subscriber');

  function publish(next) {
    state = next;
    onPublish(next);
    subscribers.publish(next);
  }

  async function freshDaemonVersion() {
    try {
      return (await readStatus())?.daemonVersion;
    } catch (error) {
      return failingTo('update check: read status', null)(error);
    }
  }

  async function installedVersion() {
    let installed = firstKnownVersion(lastDaemonVersion());
    if (installed === 'dev') installed = firstKnownVersion(await freshDaemonVersion());
    if (installed === 'dev') installed = firstKnownVersion(await bridge.appVersion());
    return installed;
  }

  const errorState = (installed, isDev, error, latest = null) => ({
    ...deriveUpdateState({ installed, isDev, error, latest }),
    notes: '',
    date: '',
  });

  /** What the updater's check found, as the next state; remembers or forgets the pending update. */
  async function askUpdater(updater, installed, isDev, manifest) {
    let update;
    try {
      update = await updater.check();
    } catch (reason) {
      return errorState(installed, isDev, errorText(reason) || 'update check failed', manifest.version);
    }
    if (isUpdateOffer(update)) {
      pending = update;
      return {
        ...deriveUpdateState({ installed, isDev, latest: update.version }),
        notes: firstText(update.body, update.notes, manifest.notes),
        date: firstText(update.date, manifest.date),
      };
    }
    pending = null;
    // Never "up to date" on a failed manifest read.
    if (manifest.error) return errorState(installed, isDev, manifest.error);
    return { ...deriveUpdateState({ installed, isDev, latest: manifest.version }), notes: '', date: '' };
  }

  async function runCheck(force) {
    const installed = await installedVersion();
    const isDev = await bridge.isDevBuild();
    const updater = shellUpdater(getShell);
    if (!updater) {
      publish(unsupportedUpdateState({ installed, isDev }));
      return state;
    }
    publish({ ...deriveUpdateState({ installed, isDev, checking: true }), notes: '', date: '' });

    const manifest = await fetchManifest({ force: force === true });
    if (isDev) {
      // A developer build cannot install a signed update: the updater is not asked.
      pending = null;
      publish(manifest.error
        ? errorState(installed, isDev, manifest.error)
        : {
          ...deriveUpdateState({ installed, isDev, latest: manifest.version }),
          notes: firstText(manifest.notes),
          date: firstText(manifest.date),
        });
      return state;
    }
    publish(await askUpdater(updater, installed, isDev, manifest));
    return state;
  }

  /**
   * The shared check. An unforced call while a check is running changes
   * nothing and answers that check; a forced one skips the manifest cache
   * and runs beside it (the later finisher's state stands).
   */
  function check(force = false) {
    if (force !== true && running) return running;
    const run = runCheck(force === true).finally(() => {
      if (running === run) running = null;
    });
    running = run;
    return run;
  }

  /**
   * The visible update of the pending update: stages to `onStage`, the raw
   * download events to `onProgress`. Fails with "no update available"
   * without one.
   */
  async function install(onStage, onProgress) {
    const update = pending;
    if (!update || typeof update.downloadAndInstall !== 'function') throw NO_UPDATE_AVAILABLE;
    await runManualUpdate({
      downloadAndInstall: (listener) => (listener ? update.downloadAndInstall(listener) : update.downloadAndInstall()),
      onStage,
      onProgress,
      stopCapture: bridge.stopCapture,
      relaunch: shellRelaunch(getShell),
      expectedVersion: update.version,
      rememberPending: (version) => rememberPendingUpdate(storage, version),
      clearPending: () => clearPendingUpdate(storage),
    });
  }

  return {
    state: () => state,
    check,
    install,
    onUpdate: subscribers.add,
    offUpdate: subscribers.delete,
  };
}
