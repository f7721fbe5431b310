// The "Add Classic Era" flow: finds the Classic Era accounts, prepares the
// ones the add-on has never run on and stores them all as the `classic_era`
// profile. Pure: detection, stub creation, saving and state delivery are
// injected.

import { acctKeyFromPath } from '../../model/account-status.js';
import { resolveStubOutcome } from '../../model/watch-all-accounts.js';
import { eraCandidates } from '../../wizard/wow-select.js';
import { isObject, errorText } from '../../base/plain-values.js';
import { failingTo } from '../../base/report-failure.js';

const NOTHING_TO_ADD = 'Nothing to add — detect again.';
const NO_ERA_ACCOUNT_READY = 'Could not prepare any Classic Era account folder.';

function eraPrimaryFailedText(path) {
  const key = acctKeyFromPath(path);
  return `Couldn't prepare your main Classic Era account folder (Account ${key === '' ? path : key}).`;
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
