// The Add Classic Era flow wired to the daemon and config.json: detection
// with `detect-wow` (its `era` list), stub files with `init-saved-variables`,
// the `classic_era` profile written through the merge patch, and then the
// game's add-ons installed into its AddOns folder with `install-addons`, as
// the wizard's install step does for the first game, so the set-up never
// ends with the game's required add-on missing. The Status view draws the
// flow's panel from the states it receives.

import { addonsDirFromCandidate } from '../../host/daemon-client.js';
import { createEraAddFlow } from './era-add-flow.js';
import { CLASSIC_ERA } from '../../model/profiles.js';
import { watchAllAccountsPatch } from '../../model/watch-all-accounts.js';
import { errorText } from '../../base/plain-values.js';
import { failingTo } from '../../base/report-failure.js';

const ERA_ADDONS_DIR_MISSING = 'Couldn\'t find the Classic Era AddOns folder to install the add-on into.';
const eraInstallFailed = (reason) => `Couldn't install the Classic Era add-on: ${reason}`;

/** Installs the Classic Era add-ons beside the profile's primary account; rejects with a text. */
async function installEraAddons(bridge, savedVariablesPath) {
  const addonsDir = addonsDirFromCandidate(savedVariablesPath);
  if (!addonsDir) throw ERA_ADDONS_DIR_MISSING;
  try {
    await bridge.installAddons({ addonsDir, profile: CLASSIC_ERA });
  } catch (error) {
    throw eraInstallFailed(errorText(error));
  }
}

/** The flow's operations over a bridge (the host/bridge namespace). */
function eraAddOperations(bridge) {
  return {
    // A failed run rejects; the flow shows its text.
    detect: () => bridge.detectWow(),
    initStub: (path) => {
      // A failure means that account is not ready.
      return bridge.initSavedVariables({ path }).catch(failingTo('era add: prepare account'));
    },
    saveProfile: async (paths) => {
      // The patch carries the whole `profiles` map, so it is built only on a
      // configuration that was really read: an unreadable one rejects, as
      // does a failed write, and the flow shows the text.
      const config = await bridge.readConfigForUpdate();
      const patch = watchAllAccountsPatch(config, CLASSIC_ERA, paths);
      await bridge.writeConfig(patch);
      // Saved first: a failed install leaves the accounts watched, and the
      // flow's Retry runs the set-up, install included, again.
      await installEraAddons(bridge, patch.profiles[CLASSIC_ERA].savedVariablesPath);
    },
  };
}

/** A flow wired to the bridge; `onState` receives every state. */
export function createEraAddRunner({ bridge, onState }) {
  return createEraAddFlow({ ...eraAddOperations(bridge), onState });
}
