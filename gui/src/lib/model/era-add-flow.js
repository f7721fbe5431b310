// The "Add Classic Era" flow: finds the Classic Era accounts, prepares the
// ones the add-on has never run on and stores them all as the `classic_era`
// profile. Also the rule that tells a Classic Era account path from others.
// Pure: detection, stub creation, saving and state delivery are injected.

import { acctKeyFromPath } from './account-status.js';
import { resolveStubOutcome } from './watch-all-accounts.js';
import { hasFolderSegment } from './wow-path.js';
import { isObject, errorText } from '../base/plain-values.js';
import { failingTo } from '../base/report-failure.js';

const ERA_FILE = 'QuorvaneEra.lua';

const NOTHING_TO_ADD = 'Nothing to add — detect again.';
const NO_ERA_ACCOUNT_READY = 'Could not prepare any Classic Era account folder.';

function eraPrimaryFailedText(path) {
  const key = acctKeyFromPath(path);
  return `Couldn't prepare your main Classic Era account folder (Account ${key === '' ? path : key}).`;
}

/** True when the path lies under a `_classic_era_` folder. */
export function isEraCandidate(path) {
  return hasFolderSegment(path, '_classic_era_');
}

/**
 * The Classic Era accounts a `detect-wow` answer offers, from its `era`
 * list only (most recently active first). Fresh unless the daemon reports
 * the account's `QuorvaneEra.lua` as existing.
 */
export function eraCandidates(detectResult) {
  if (!isObject(detectResult) || !Array.isArray(detectResult.era)) return [];
  const candidates = [];
  for (const entry of detectResult.era) {
    if (!isObject(entry) || !isEraCandidate(entry.primary)) continue;
    const exists = isObject(entry.files) && entry.files[ERA_FILE] === true;
    candidates.push({ path: entry.primary, fresh: !exists });
  }
  return candidates;
}

/**
 * The flow's state machine. `detect()` answers a `detect-wow` result,
 * `initStub(path)` an `init-saved-variables` result, `saveProfile(paths)`
 * stores the accounts, `onState(state)` receives every new state.
 */
export function createEraAddFlow({ detect, initStub, saveProfile, onState = () => {} }) {
  let state = { step: 'idle' };
  let candidates = [];

  function enter(next) {
    state = Object.freeze(next);
    onState(state);
    return state;
  }

  async function start() {
    candidates = [];
    enter({ step: 'detecting' });
    let result;
    try {
      result = await detect();
    } catch (error) {
      return enter({ step: 'error', error: errorText(error) });
    }
    candidates = eraCandidates(result);
    if (candidates.length === 0) return enter({ step: 'empty' });
    return enter({ step: 'confirm', list: candidates.map((c) => ({ ...c })) });
  }

  async function confirm() {
    if (candidates.length === 0) return enter({ step: 'error', error: NOTHING_TO_ADD });
    const list = candidates;
    enter({ step: 'saving' });
    try {
      const entries = [];
      for (const candidate of list) {
        let ready = true;
        if (candidate.fresh) {
          try {
            const answer = await initStub(candidate.path);
            ready = isObject(answer) && answer.ok === true;
          } catch (error) {
            failingTo('era add: prepare account')(error);
            ready = false; // that one account failed, not the flow
          }
        }
        entries.push({ path: candidate.path, stubOk: ready });
      }
      // The profile is not configured yet, so its first account becomes the primary.
      const outcome = resolveStubOutcome(entries, true);
      if (!outcome.proceed) {
        const error = outcome.reason === 'primary_failed'
          ? eraPrimaryFailedText(list[0].path)
          : NO_ERA_ACCOUNT_READY;
        return enter({ step: 'error', error });
      }
      await saveProfile(outcome.paths);
      candidates = [];
      return enter({ step: 'done', skipped: outcome.skipped });
    } catch (error) {
      return enter({ step: 'error', error: errorText(error) });
    }
  }

  return {
    step: () => state.step,
    state: () => state,
    start,
    retry: start,
    confirm,
  };
}
