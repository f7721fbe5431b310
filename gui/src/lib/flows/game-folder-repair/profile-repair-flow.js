// The game-folder repair as the Status view runs it: plan with the daemon's
// `profile-repair-plan` (asking for the WoW folder when nothing is found),
// apply with `profile-repair-apply`, restart capture so the daemon reads the
// repaired configuration, then either finish or hand the first game still
// unlinked to the re-pair action. Pure: every effect is passed in.

import { ANNIVERSARY } from '../../model/profiles.js';
import { errorText, isObject } from '../../base/plain-values.js';
import { repairSummaryModel, unpairedProfileIds } from './profile-repair.js';
import { failingTo } from '../../base/report-failure.js';

export const NO_ACCOUNTS_PICK_FOLDER =
  'No WoW accounts were found. Choose the folder that contains your World of Warcraft installation.';
export const NO_ACCOUNTS_UNDER_FOLDER = 'No WoW accounts were found under that folder.';
export const REPAIR_NOT_SAVED = 'The repair was not saved.';
export const REPAIRED_LINK_REMAINING = 'Folders repaired. Finish linking the remaining game.';
export const REPAIRED_ALL = 'Every game and account folder was repaired.';
const REFRESH_AFTER_DONE_MS = 1200;

/**
 * Operations: `plan(root)` and `apply(root)` answer the daemon's first
 * object (root null for none); `pickFolder()` answers a folder or null;
 * `stopCapture()`, `startCapture()`; `rePair(profile)` (undefined for the
 * default profile); `toast(text, tone)`; `refresh()`; `later(fn, ms)`;
 * `onState(state)` receives every state { step, root, plan, error }.
 */
export function createProfileRepairFlow({
  plan,
  apply,
  pickFolder,
  stopCapture,
  startCapture,
  rePair,
  toast = () => {},
  refresh = () => {},
  later = (fn, ms) => setTimeout(fn, ms),
  onState = () => {},
}) {
  let state = Object.freeze({ step: 'idle', root: null, plan: null, error: null });

  function enter(changes) {
    state = Object.freeze({ ...state, ...changes });
    onState(state);
    return state;
  }

  async function pick() {
    try {
      const folder = await pickFolder();
      return typeof folder === 'string' && folder !== '' ? folder : null;
    } catch (error) {
      return failingTo('profile repair: pick folder', null)(error);
    }
  }

  async function scan(root) {
    enter({ step: 'scanning', root, error: null });
    const answer = await plan(root);
    return { answer, model: repairSummaryModel(answer) };
  }

  /** Plans a repair; with `browse` the member picks the WoW folder first. */
  async function planRepair({ browse = false } = {}) {
    let root = state.root;
    if (browse) {
      const chosen = await pick();
      if (chosen === null) return state; // cancelled: nothing changes
      root = chosen;
    }
    try {
      let { answer, model } = await scan(root);
      if (model.totalAccounts === 0 && !root) {
        root = await pick();
        if (root === null) return enter({ step: 'error', error: NO_ACCOUNTS_PICK_FOLDER });
        ({ answer, model } = await scan(root));
      }
      if (!isObject(answer) || answer.ok !== true || model.totalAccounts === 0) {
        const error = isObject(answer) && answer.error ? String(answer.error) : NO_ACCOUNTS_UNDER_FOLDER;
        return enter({ step: 'error', error });
      }
      return enter({ step: 'confirm', root, plan: answer });
    } catch (error) {
      return enter({ step: 'error', error: errorText(error) });
    }
  }

  /** Applies the confirmed repair, restarts capture and links what is left. */
  async function applyRepair() {
    try {
      enter({ step: 'applying', error: null });
      const result = await apply(state.root);
      if (!isObject(result) || result.ok !== true) {
        throw (isObject(result) && result.error) ? String(result.error) : REPAIR_NOT_SAVED;
      }
      enter({ step: 'verifying' });
      // A daemon that was not running needs no stop.
      await Promise.resolve().then(stopCapture).catch(failingTo('profile repair: stop capture'));
      await startCapture();
      const unpaired = unpairedProfileIds(result.summary);
      if (unpaired.length > 0) {
        enter({ step: 'pairing' });
        toast(REPAIRED_LINK_REMAINING);
        const first = unpaired[0];
        // The re-pair takes over the window; its own panels report its outcome.
        Promise.resolve()
          .then(() => rePair(first === ANNIVERSARY ? undefined : first))
          .catch(failingTo('profile repair: re-pair'));
        return state;
      }
      enter({ step: 'done' });
      toast(REPAIRED_ALL);
      later(() => refresh(), REFRESH_AFTER_DONE_MS);
      return state;
    } catch (error) {
      return enter({ step: 'error', error: errorText(error) });
    }
  }

  return {
    state: () => state,
    step: () => state.step,
    planRepair,
    applyRepair,
  };
}
