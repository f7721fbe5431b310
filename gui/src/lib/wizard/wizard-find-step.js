// The wizard's find step: detect the game, confirm once for every account
// (or browse for the install folder), prepare the accounts the add-on has
// never run on, one at a time, and write them all to config.json.
// Side effects go through the bridge; drawing goes through the view.

import { addonsDirFromCandidate } from '../host/daemon-client.js';
import { configuredAccountPaths, resolveStubOutcome, watchAllAccountsPatch } from '../model/watch-all-accounts.js';
import { buildWatchAllSelection, selectionFromRepairPlan } from './wow-select.js';
import { hasAnyConfiguredWowPath } from '../model/wow-path.js';
import {
  NOT_A_WOW_FOLDER, NO_ACCOUNT_READY, WOW_NOT_FOUND, accountItemText, primaryFailedText,
  selectionNote, watchButtonText, watchSummaryText,
} from './wizard-texts.js';
import { failingTo } from '../base/report-failure.js';

const NO_SELECTION = Object.freeze({ flavor: null, list: Object.freeze([]) });

// A failed run, or a failure the daemon reports, counts as no result.
function answerOrNull(call) {
  return Promise.resolve().then(call).catch(failingTo('wizard find: daemon', null));
}

function readConfigOrNull(bridge) {
  return bridge.readConfig().catch(failingTo('wizard find: read config', null));
}

/** The confirm screen; answers 'confirm' or 'browse'. */
function confirmWatchAll(view, selection) {
  const note = selectionNote(selection);
  const list = view.el('ul', { class: 'account-list' },
    selection.list.map((entry) => view.el('li', {},
      view.el('span', { class: 'account-name' }, accountItemText(entry.path)),
      entry.fresh ? [' ', view.el('span', { class: 'muted' }, '(new)')] : [])));
  return view.choose({
    heading: 'Found your WoW',
    paragraphs: [
      { class: 'muted', text: watchSummaryText(selection) },
      note === null ? null : { class: 'muted note', text: note },
    ],
    content: list,
    buttons: [
      { label: watchButtonText(selection), primary: true, value: 'confirm' },
      { label: 'Browse manually…', value: 'browse' },
    ],
  });
}

/** The not-a-WoW-folder screen; answers 'browse' or 'cancel'. */
function notAWowFolder(view) {
  const [before, folder, after] = NOT_A_WOW_FOLDER;
  return view.choose({
    heading: 'Find your WoW',
    content: view.el('p', { class: 'error' }, before, view.el('code', {}, folder), after),
    buttons: [
      { label: 'Browse again…', primary: true, value: 'browse' },
      { label: 'Cancel', value: 'cancel' },
    ],
  });
}

async function pickFolderOrNull(bridge) {
  try {
    const folder = await bridge.pickFolder();
    return typeof folder === 'string' && folder !== '' ? folder : null;
  } catch (error) {
    return failingTo('wizard find: pick folder', null)(error); // a failed picker counts as cancelled
  }
}

/**
 * Detects the game and asks for the one confirmation; answers the chosen
 * selection, or null when the member cancelled with nothing found.
 */
async function resolveWatchAllWow({ bridge, view }) {
  let selection = buildWatchAllSelection(await answerOrNull(() => bridge.detectWow()));
  for (;;) {
    if (selection.flavor !== null) {
      if ((await confirmWatchAll(view, selection)) === 'confirm') return selection;
    }
    const folder = await pickFolderOrNull(bridge);
    if (folder === null) {
      if (selection.flavor !== null) continue;
      return null;
    }
    view.busy(true);
    let picked = buildWatchAllSelection(await answerOrNull(() => bridge.detectWow({ root: folder })));
    if (picked.flavor === null) {
      // A custom install root works for every flavour the daemon knows.
      picked = selectionFromRepairPlan(await answerOrNull(() => bridge.profileRepairPlan({ root: folder })));
    }
    if (picked.flavor === null) {
      selection = NO_SELECTION;
      if ((await notAWowFolder(view)) === 'cancel') return null;
      continue;
    }
    selection = picked;
  }
}

/**
 * Runs the find step. Answers `{ skipped }`, the accounts left out because
 * their stub file could not be made; throws the step's failure text.
 * The session remembers the chosen game and its AddOns folder.
 */
export async function runFindStep({ bridge, view, session }) {
  const selection = await resolveWatchAllWow({ bridge, view });
  view.busy(true);
  if (selection === null) {
    if (hasAnyConfiguredWowPath(await readConfigOrNull(bridge))) return { skipped: [] };
    throw WOW_NOT_FOUND;
  }
  // The patch below carries every profile of this configuration, so it must
  // be the file as it really is: an unreadable one fails the step with its
  // text (Retry reads it again) rather than dropping the other profiles.
  const config = await bridge.readConfigForUpdate();
  const freshSetup = configuredAccountPaths(config, selection.flavor).length === 0;

  const entries = [];
  for (const entry of selection.list) {
    let ready = true;
    if (entry.fresh) {
      ready = (await answerOrNull(() => bridge.initSavedVariables({ path: entry.path }))) !== null;
    }
    entries.push({ path: entry.path, stubOk: ready });
  }
  const outcome = resolveStubOutcome(entries, freshSetup);
  if (!outcome.proceed) {
    throw outcome.reason === 'primary_failed' ? primaryFailedText(selection.list[0].path) : NO_ACCOUNT_READY;
  }

  session.rememberFoundWow({ addonsDir: addonsDirFromCandidate(outcome.paths[0]), profile: selection.flavor });
  // A failed write fails the step: moving on would leave a linked install
  // that watches no account.
  await bridge.writeConfig(watchAllAccountsPatch(config, selection.flavor, outcome.paths));
  return { skipped: outcome.skipped };
}
