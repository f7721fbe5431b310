// Pairing as a live stream: the daemon prints the code at once and then
// waits minutes while the member authorises on the guild's connect page.
// The host forwards each output line as a `pair://line` event and sends
// `pair://done` when the process exits. The event listener, the command
// invocation and the timers are parameters.

import {
  PAIR_CLOSED_BEFORE_AUTHORIZED, PAIR_COULD_NOT_START, PAIR_NO_RESPONSE,
} from './bridge-texts.js';
import { errorText, isObject } from '../base/plain-values.js';
import { failingTo, reportFailure } from '../base/report-failure.js';

const PAIR_START_TIMEOUT_MS = 30000;
const EVENTS_UNAVAILABLE = "the shell's event facility is unavailable";

/**
 * Runs one pairing. `listen(name, handler)` registers an event listener and
 * resolves with its remover (null when the shell has no event facility);
 * `invoke(command, args)` runs a native command. Resolves with the pairing
 * result; rejects only when the event facility is missing or a listener
 * cannot be registered.
 */
export function runPairStream({ listen, invoke, setTimer, clearTimer, onStart, profile = null }) {
  return new Promise((resolve, reject) => {
    if (typeof listen !== 'function') {
      reject(EVENTS_UNAVAILABLE);
      return;
    }
    let settled = false;
    let started = false;
    let watchdog = null;
    const unlisteners = [];

    function cancelWatchdog() {
      if (watchdog !== null) {
        clearTimer(watchdog);
        watchdog = null;
      }
    }

    function removeListener(unlisten) {
      // A listener that cannot be removed changes nothing any more.
      Promise.resolve().then(unlisten).catch(failingTo('pairing: remove listener'));
    }

    function finish() {
      settled = true;
      cancelWatchdog();
      for (const unlisten of unlisteners.splice(0)) removeListener(unlisten);
    }

    function settle(result) {
      if (settled) return;
      finish();
      resolve(result);
    }

    function onLine({ payload } = {}) {
      if (settled || typeof payload !== 'string') return;
      let line;
      try {
        line = JSON.parse(payload);
      } catch {
        return; // log text
      }
      if (!isObject(line)) return;
      if (line.event === 'pairing_started') {
        started = true;
        cancelWatchdog();
        // The code panel's trouble does not affect pairing; it is reported.
        try {
          const answer = typeof onStart === 'function' ? onStart(line) : undefined;
          if (answer && typeof answer.then === 'function') answer.then(undefined, failingTo('pairing: show code'));
        } catch (error) {
          reportFailure('pairing: show code', error);
        }
      } else if (line.event === 'paired' || line.ok === true) {
        settle({ ok: true, ...line });
      } else if (line.event === 'retired' || line.status === 'retired') {
        settle({ ok: false, retired: true, ...line });
      } else if (line.event === 'error' || line.ok === false) {
        settle({ ok: false, ...line });
      }
    }

    function onDone() {
      settle({
        ok: false,
        status: started ? PAIR_CLOSED_BEFORE_AUTHORIZED : PAIR_COULD_NOT_START,
      });
    }

    watchdog = setTimer(() => {
      watchdog = null;
      if (!started) settle({ ok: false, status: PAIR_NO_RESPONSE });
    }, PAIR_START_TIMEOUT_MS);

    (async () => {
      // Both listeners are in place before the child starts, so the first
      // line cannot be missed.
      try {
        for (const [name, handler] of [
          ['pair://line', onLine],
          ['pair://done', onDone],
        ]) {
          const unlisten = await listen(name, handler);
          if (settled) {
            removeListener(unlisten);
            return;
          }
          unlisteners.push(unlisten);
        }
      } catch (error) {
        if (!settled) {
          finish();
          reject(errorText(error));
        }
        return;
      }
      try {
        await invoke('run_pair', { profile });
      } catch (error) {
        settle({ ok: false, status: errorText(error) });
      }
    })();
  });
}
