// The calm after the program's own capture start. When the set-up, a
// re-pair or a game link has just started capture, the daemon has not yet
// had time to connect and report: what the status file says meanwhile (no
// file yet, the last run's "not connected", an error or a clock from before
// the start) is no news about the capture just started. For that time the
// tray stays normal and Status says the companion is starting. The calm
// ends at once when the daemon writes an error after the start, and for
// good when the time is up: a real failure then shows as it always does.
// Pure; the start, the length and the clock are parameters.

import { isObject } from '../base/plain-values.js';

/** The starting lead Status shows while the calm holds. */
export const STARTING_LEAD = Object.freeze({
  tone: 'idle',
  headline: 'Starting up…',
  subline: 'The companion is starting — this takes a few seconds.',
});

function errorSince(status, tones, startedAtMs) {
  if (tones.dotTone !== 'err' && tones.alarmTone !== 'err' && tones.attentionTone !== 'err') return false;
  const updatedAt = isObject(status) ? status.updatedAt : undefined;
  return typeof updatedAt === 'number' && Number.isFinite(updatedAt) && updatedAt >= Math.floor(startedAtMs / 1000);
}

/**
 * Whether the calm holds at `atMs` for a capture the program started at
 * `startedAtMs` (null: none started), given the poll's `tones`
 * (deriveAlertTones) of `status`. It lasts `graceMs` from the start.
 */
export function isStartSettling({ startedAtMs, graceMs }, status, tones, atMs) {
  if (typeof startedAtMs !== 'number' || !Number.isFinite(startedAtMs)) return false;
  if (!(atMs >= startedAtMs && atMs < startedAtMs + graceMs)) return false;
  return !errorSince(status, tones, startedAtMs);
}

/**
 * The tones as the rail, the header dot and the tray get them while the
 * calm holds: nothing asks for attention and the dot reads as not yet
 * known. The health alarm keeps the real tones (its own boot grace covers
 * this time).
 */
export function calmTones(tones) {
  return {
    ...tones,
    dotTone: tones.dotTone === 'ok' ? 'ok' : 'idle',
    attentionTone: 'ok',
  };
}
