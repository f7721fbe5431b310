// A clock for tests: timers fire only when the test advances time.

export function createManualClock(startMs = 0) {
  let nowMs = startMs;
  let nextId = 1;
  const timers = new Map(); // id -> { dueMs, callback }

  return {
    now: () => nowMs,
    setTimeout(callback, ms = 0) {
      const id = nextId;
      nextId += 1;
      timers.set(id, { dueMs: nowMs + Math.max(0, ms), callback });
      return id;
    },
    clearTimeout(id) {
      timers.delete(id);
    },
    /** Moves time forward, firing due timers in order. */
    advance(ms) {
      const targetMs = nowMs + ms;
      for (;;) {
        let dueId = null;
        for (const [id, timer] of timers) {
          if (timer.dueMs <= targetMs && (dueId === null || timer.dueMs < timers.get(dueId).dueMs)) dueId = id;
        }
        if (dueId === null) break;
        const { dueMs, callback } = timers.get(dueId);
        timers.delete(dueId);
        nowMs = dueMs;
        callback();
      }
      nowMs = targetMs;
    },
    /** How many timers are armed. */
    pending: () => timers.size,
  };
}
