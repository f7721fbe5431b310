// The dashboard's shared update check and the visible install. With the
// bridge, this is the only page code that reaches the shell's global API:
// its updater facility, looked up at each check.

import { firstKnownVersion, initialUpdateState, unsupportedUpdateState } from './update-state.js';
import { createSubscriberSet } from './subscriber-set.js';

const NO_UPDATE_AVAILABLE = 'no update available';

/**
 * `lastDaemonVersion()` is the last poll's status `daemonVersion`;
 * `onPublish(state)` runs at each new state before the subscribers.
 */
export function createUpdateCheck({
  bridge,
  lastDaemonVersion,
  onPublish,
  getUpdater = () => globalThis.quorvaneShell?.updater,
}) {
  let state = initialUpdateState();
  const subscribers = createSubscriberSet();

  function publish(next) {
    state = next;
    onPublish(next);
    subscribers.publish(next);
  }

  async function freshDaemonVersion() {
    try {
      return (await bridge.readStatus())?.daemonVersion;
    } catch {
      return null;
    }
  }

  async function check(force = false) {
    let installed = firstKnownVersion(lastDaemonVersion());
    if (installed === 'dev') installed = firstKnownVersion(await freshDaemonVersion());
    if (installed === 'dev') installed = firstKnownVersion(await bridge.appVersion());
    const isDev = await bridge.isDevBuild();
    const updater = getUpdater();
    if (!updater || typeof updater.check !== 'function') {
      publish(unsupportedUpdateState({ installed, isDev }));
      return state;
    }
    // The check through the shell's updater facility (forced or not) comes
    // with that facility; until then a shell that offers one leaves the
    // state alone.
    return state;
  }

  // A pending update exists only once the updater facility's check has
  // found one.
  async function install() {
    throw NO_UPDATE_AVAILABLE;
  }

  return {
    state: () => state,
    check,
    install,
    onUpdate: subscribers.add,
    offUpdate: subscribers.delete,
  };
}
