// The actions the dashboard's views invoke: link a game again, open the
// profile repair on Status, reinstall the add-ons, remove the install and
// save the diagnostics report.

import { createDiagnosticsActions } from './diagnostics-save.js';
import { ANNIVERSARY } from '../model/profiles.js';
import { createUninstallAction } from './uninstall-action.js';

const WOW_FOLDER_NOT_SET = 'WoW folder not set yet';

/**
 * `onReEnterWizard(step, opts)` is the way back into the wizard (the actions
 * work without it, except `rePair`); `resolveAddonsDir(profile)` finds a
 * game's AddOns folder; `requestRepair({ browse, requestedAt })` hands a
 * repair request to the Status view; `toast(msg, tone)` reports a
 * diagnostics save and `userAgent()` names the system in the report;
 * `onUninstalled(outcome)` hears of an uninstall that has removed the data
 * and left this copy running (one that was not installed): the page then
 * shows its last screen.
 */
export function createDashboardActions({
  bridge,
  onReEnterWizard,
  onUninstalled = () => {},
  resolveAddonsDir,
  requestRepair,
  now,
  toast = () => {},
  userAgent = () => '',
}) {
  const uninstall = createUninstallAction({ bridge });
  return {
    rePair(profile) {
      if (typeof onReEnterWizard !== 'function') return undefined;
      const opts = { minimal: true };
      if (profile && profile !== ANNIVERSARY) opts.profile = profile;
      return onReEnterWizard('pair', opts);
    },
    openProfileRepair({ browse = false } = {}) {
      requestRepair({ browse: browse === true, requestedAt: now() });
    },
    async reinstallAddons() {
      const addonsDir = await resolveAddonsDir(ANNIVERSARY);
      if (!addonsDir) throw WOW_FOLDER_NOT_SET;
      return bridge.installAddons({ addonsDir });
    },
    async uninstall() {
      const outcome = await uninstall();
      if (!outcome.programRemoved) onUninstalled(outcome);
      return outcome;
    },
    ...createDiagnosticsActions({ bridge, toast, now: () => new Date(now()), userAgent }),
  };
}
