// Linking a set-up install again without replaying the first-run wizard:
// whether a re-entry gets the single pair panel, the order of that panel's
// work, and the stop-then-start that makes a running daemon pick up a newly
// linked profile. Pure: every step is an operation passed in.

import { ANNIVERSARY, configSliceFor } from '../../model/profiles.js';
import { errorText, isNonEmptyText, isObject } from '../../base/plain-values.js';
import { noteFailure } from '../../base/report-failure.js';
import { PAIRING_FAILED } from '../../wizard/wizard-texts.js';

export const RESTART_FAILED = 'Could not restart the companion.';

/**
 * True when a re-entry gets the minimal re-pair panel instead of the full
 * wizard: step `pair` with `minimal` set, and for the default profile a
 * finished setup (`paired` and a WoW path), for another profile a
 * configured entry with a WoW path (its first link goes through here too).
 */
export function isMinimalRepair(step, opts, config) {
  if (step !== 'pair' || !isObject(opts) || !opts.minimal) return false;
  const profile = opts.profile;
  if (isNonEmptyText(profile) && profile !== ANNIVERSARY) {
    const entry = configSliceFor(config, profile);
    return isObject(entry) && isNonEmptyText(entry.savedVariablesPath);
  }
  return isObject(config) && Boolean(config.paired) && isNonEmptyText(config.savedVariablesPath);
}

/**
 * Stops capture, then starts it, so a daemon that read the configuration at
 * its start watches the profiles it holds now. A plain start would lose the
 * single-instance lock to the running daemon. A failed stop never starts.
 * Answers { ok } or { ok: false, error }.
 */
export async function restartCaptureViaStopStart({ stopCapture, startCapture }) {
  try {
    await stopCapture();
  } catch (error) {
    return { ok: false, error: errorText(error) };
  }
  try {
    await startCapture();
  } catch (error) {
    return { ok: false, error: errorText(error) };
  }
  return { ok: true };
}

function pairingFailureText(result) {
  if (isObject(result)) {
    if (result.status) return String(result.status);
    if (result.error) return String(result.error);
  }
  return PAIRING_FAILED;
}

/**
 * The minimal re-pair. Operations: `drawPairPanel()`, `pair()` (the pairing
 * result), `showSuccess()` (may answer a promise, awaited), either
 * `restartCapture()` (answers { ok, error }) or `nudgeCapture()`,
 * `goHome()`, `onPairFailed(text, result)`, `onRestartFailed(text)`.
 * Answers { ok, restarted }. A failed pairing holds the panel; a failed
 * restart holds its card; only success goes home.
 */
export async function runMinimalRepair({
  drawPairPanel,
  pair,
  showSuccess,
  restartCapture = null,
  nudgeCapture = null,
  goHome,
  onPairFailed,
  onRestartFailed,
}) {
  drawPairPanel();
  let result;
  try {
    result = await pair();
  } catch (error) {
    result = { ok: false, status: errorText(error) };
  }
  if (!isObject(result) || !result.ok) {
    onPairFailed(pairingFailureText(result), result ?? null);
    return { ok: false, restarted: false };
  }
  await showSuccess();
  if (typeof restartCapture === 'function') {
    let restart;
    try {
      restart = await restartCapture();
    } catch (error) {
      restart = { ok: false, error: errorText(error) };
    }
    if (!isObject(restart) || restart.ok !== true) {
      onRestartFailed(isObject(restart) && restart.error ? String(restart.error) : RESTART_FAILED);
      return { ok: true, restarted: false };
    }
  } else if (typeof nudgeCapture === 'function') {
    try {
      await nudgeCapture();
    } catch (error) {
      // The health alarm recovers capture later if it is needed.
      noteFailure('re-pair: start capture', error);
    }
  }
  goHome();
  return { ok: true, restarted: true };
}
