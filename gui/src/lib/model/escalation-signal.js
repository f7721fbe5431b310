// The escalation signal: turns each poll into the two surfaces that never
// take focus. The tray's attention state mirrors the tone in real time and
// is reported only when it flips; the disconnection notification rides the
// health alarm's escalation, rate-limited by a toast gate. Pure.

import { DEFAULT_TOAST_COOLDOWN_MS, createToastGate } from './toast-gate.js';

export function createEscalationSignal({
  toastCooldownMs = DEFAULT_TOAST_COOLDOWN_MS,
  now = Date.now,
} = {}) {
  // The tray is assumed to start in its normal state.
  let attentionReported = false;
  const gate = createToastGate({ cooldownMs: toastCooldownMs, now });
  return {
    /** One poll: {trayAttention, trayChanged, toast}. */
    step({ dotTone, popup = false } = {}, atMs = now()) {
      const attention = dotTone !== 'ok';
      const trayChanged = attention !== attentionReported;
      attentionReported = attention;
      // Only a notification that actually fires starts the cooldown.
      const toast = popup === true && gate.shouldFire(atMs);
      return { trayAttention: attention, trayChanged, toast };
    },
  };
}
