// The Add Classic Era flow wired to the daemon and config.json: detection
// with `detect-wow` (its `era` list), stub files with `init-saved-variables`,
// and the `classic_era` profile written through the merge patch. The Status
// view draws the flow's panel from the states it receives.

import { firstValue } from '../../host/daemon-client.js';
import { createEraAddFlow } from '../../model/era-add-flow.js';
import { CLASSIC_ERA } from '../../model/profiles.js';
import { watchAllAccountsPatch } from '../../model/watch-all-accounts.js';

/** The flow's operations over a bridge (the host/bridge namespace). */
function eraAddOperations(bridge) {
  return {
    // A failed run rejects; the flow shows its text.
    detect: async () => firstValue(await bridge.runDaemon('detect-wow')),
    initStub: async (path) => {
      try {
        return firstValue(await bridge.runDaemon('init-saved-variables', { path }));
      } catch {
        return undefined; // that account is not ready
      }
    },
    saveProfile: async (paths) => {
      // The patch carries the whole `profiles` map, so it is built only on a
      // configuration that was really read: an unreadable one rejects, as
      // does a failed write, and the flow shows the text.
      const config = await bridge.readConfigForUpdate();
      await bridge.writeConfig(watchAllAccountsPatch(config, CLASSIC_ERA, paths));
    },
  };
}

/** A flow wired to the bridge; `onState` receives every state. */
export function createEraAddRunner({ bridge, onState }) {
  return createEraAddFlow({ ...eraAddOperations(bridge), onState });
}
