// The health alarm: decides when an unhealthy connection has earned
// attention. After a boot grace, a problem must persist for the sustain
// period; a paired install then gets one silent capture restart, and only
// escalates when that does not help in time or when there is corroborating
// evidence. An escalation never shows the window. Pure; the clock is
// injectable.

export const DEFAULT_GRACE_MS = 90000;
export const DEFAULT_SUSTAIN_MS = 180000;
export const DEFAULT_RECOVER_GRACE_MS = 60000;

const noAction = () => ({ recover: false, popup: false });
const recover = () => ({ recover: true, popup: false });
const popup = () => ({ recover: false, popup: true });

function normalizeInput(input) {
  // A bare tone stands for that tone with every other field at its default.
  const record = typeof input === 'string' ? { tone: input } : input ?? {};
  return {
    tone: record.tone,
    paired: Boolean(record.paired),
    lastError: record.lastError,
    recoveryThrew: record.recoveryThrew === true,
  };
}

export function createHealthAlarm({
  graceMs = DEFAULT_GRACE_MS,
  sustainMs = DEFAULT_SUSTAIN_MS,
  recoverGraceMs = DEFAULT_RECOVER_GRACE_MS,
  now = Date.now,
  bootMs = now(),
} = {}) {
  let unhealthySince = null;
  let recoverAt = null;
  let popped = false;

  return {
    /** One poll: {recover, popup}, at most one of them true. */
    step(input, atMs = now()) {
      const { tone, paired, lastError, recoveryThrew } = normalizeInput(input);

      // Recovery re-arms the whole cycle.
      if (tone === 'ok') {
        unhealthySince = null;
        recoverAt = null;
        popped = false;
        return noAction();
      }
      // At logon the page races the daemon: early problems are expected.
      if (atMs < bootMs + graceMs) return noAction();
      if (unhealthySince === null) unhealthySince = atMs;
      if (atMs - unhealthySince < sustainMs) return noAction();
      if (popped) return noAction();

      if (recoverAt === null) {
        if (paired) {
          recoverAt = atMs;
          return recover();
        }
        // An unpaired install cannot reconnect itself; pairing is the fix.
        popped = true;
        return popup();
      }
      if (lastError || recoveryThrew || atMs - recoverAt >= recoverGraceMs) {
        popped = true;
        return popup();
      }
      return noAction();
    },
  };
}
