// The Modules view's work: load the profile's module list, and the switch's
// save -> install -> reload (or Reinstall's install -> reload), one at a
// time. It keeps the list, the AddOns folder and whether the profile is set
// up; what the member sees is handed to the draw operations. Pure: every
// effect is passed in.

import {
  SAVED_WITHOUT_FOLDER_TEXT,
  SETTINGS_KEPT_TEXT,
  buildModuleRowsFromStatus,
  emptyListMessage,
  moduleSelection,
  reinstallOutcome,
  rowsForProfile,
  toggleOutcome,
} from './modules-view.js';
import { ANNIVERSARY, configSliceFor, profileModulesPatch } from '../../model/profiles.js';
import { errorText } from '../../base/plain-values.js';
import { failingTo } from '../../base/report-failure.js';

/**
 * Operations: `latestRead()` (a promise of { config }), `resolveAddonsDir(profile)`,
 * `listAddonStatus(addonsDir, profile)`, `installAddons({ addonsDir, profile })`,
 * `readConfigForUpdate()`, `writeConfig(patch)`. Drawing: `drawList(rows,
 * emptyMessage)` (the message null when there are rows), `drawReconcile({ icon,
 * text, tone })`, `drawPending(row, 'on' | 'off')` (the switched row's chip),
 * `putBack(row)` (a refused switch shows the row's state again).
 */
export function createModulesFlow({
  profile,
  latestRead,
  resolveAddonsDir,
  listAddonStatus,
  installAddons,
  readConfigForUpdate,
  writeConfig,
  drawList,
  drawReconcile,
  drawPending,
  putBack,
}) {
  const isDefault = profile === ANNIVERSARY;
  let rows = [];
  let addonsDir = null;
  let busy = false; // a switch or a Reinstall runs; another is refused
  let configured = true;
  let listed = false;
  let reconcileSet = false;

  function reconcile(icon, text, tone = null) {
    reconcileSet = true;
    drawReconcile({ icon, text, tone });
  }

  function draw() {
    drawList(rows, rows.length === 0 ? emptyListMessage({ profile, configured, listed }) : null);
  }

  async function loadRows() {
    if (!isDefault) {
      const { config } = await latestRead();
      if (!configSliceFor(config, profile)) {
        configured = false;
        rows = [];
        draw();
        return;
      }
      configured = true;
    }
    addonsDir = await resolveAddonsDir(profile);
    const answer = addonsDir ? await listAddonStatus(addonsDir, profile).catch(failingTo('modules: addon-status', [])) : [];
    listed = Array.isArray(answer) && answer.length > 0;
    rows = rowsForProfile(buildModuleRowsFromStatus(answer), profile);
    draw();
    if (rows.length > 0 && !reconcileSet) reconcile('circleCheck', SETTINGS_KEPT_TEXT);
  }

  /** Reads the list and draws it; also the empty list's Retry. */
  async function load() {
    try {
      await loadRows();
    } catch (error) {
      // A failed read (the config, the daemon) leaves the list unavailable
      // and Retry loads again; a fault in the view is said as well.
      failingTo('modules: load')(error);
      rows = [];
      listed = false;
      draw();
    }
  }

  async function saveSelection() {
    const selection = moduleSelection(rows);
    // Another profile's selection goes back inside the complete profiles
    // map, built on a config read that must not count a failure as empty.
    const config = isDefault ? null : await readConfigForUpdate();
    await writeConfig(profileModulesPatch(config, profile, selection));
  }

  /** The member turned `row`'s switch to `on`: save the selection, install, reload. */
  async function toggle(row, on) {
    if (busy) {
      putBack(row);
      return;
    }
    busy = true;
    try {
      if (!addonsDir) addonsDir = await resolveAddonsDir(profile);
      row.checked = on;
      drawPending(row, on ? 'on' : 'off');
      reconcile('refresh', `${on ? 'Installing' : 'Removing'} ${row.name}…`);
      try {
        await saveSelection();
        if (!addonsDir) {
          reconcile('info', SAVED_WITHOUT_FOLDER_TEXT);
        } else {
          const outcome = toggleOutcome(await installAddons({ addonsDir, profile }), row, on);
          reconcile(outcome.icon, outcome.text, outcome.tone);
        }
      } catch (error) {
        reconcile('alert', `Couldn't update ${row.name}: ${errorText(error)}`, 'err');
      }
    } finally {
      busy = false;
    }
    await load();
  }

  /** Reinstall from `row`'s detail line: install the profile's modules again, reload. */
  async function reinstall(row) {
    if (busy) return;
    busy = true;
    try {
      if (!addonsDir) addonsDir = await resolveAddonsDir(profile);
      if (!addonsDir) return;
      reconcile('refresh', `Reinstalling ${row.name}…`);
      try {
        const outcome = reinstallOutcome(await installAddons({ addonsDir, profile }), row.name);
        reconcile(outcome.icon, outcome.text, outcome.tone);
      } catch (error) {
        reconcile('alert', errorText(error), 'err');
      }
    } finally {
      busy = false;
    }
    await load();
  }

  return { load, toggle, reinstall };
}
