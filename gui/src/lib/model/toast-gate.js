// The toast gate: lets a repeatable one-shot signal fire at most once per
// cooldown, whatever happens in between. Pure; the clock is injectable.

export const DEFAULT_TOAST_COOLDOWN_MS = 900000;

/**
 * `shouldFire(atMs)` answers true and starts the cooldown when no firing
 * happened within the last `cooldownMs`; otherwise false.
 */
export function createToastGate({ cooldownMs = DEFAULT_TOAST_COOLDOWN_MS, now = Date.now } = {}) {
  let lastFiredAt = null;
  return {
    shouldFire(atMs = now()) {
      if (lastFiredAt !== null && atMs - lastFiredAt < cooldownMs) return false;
      lastFiredAt = atMs;
      return true;
    },
  };
}
