// A bridge over the fake shell API with a manual clock, and small helpers
// for observing its promises, shared by the bridge's unit tests.
import { createBridge } from '../../src/lib/host/bridge.js';
import { createFakeShellApi } from './fake-shell-api.js';
import { createManualClock } from './manual-clock.js';

/** Lets every pending promise callback run. */
export const settleAsync = () => new Promise((resolve) => setImmediate(resolve));

export function setupBridge(fakeOptions = {}) {
  const fake = createFakeShellApi(fakeOptions);
  const clock = createManualClock();
  const bridge = createBridge({
    getShell: () => fake.shell,
    setTimeout: clock.setTimeout,
    clearTimeout: clock.clearTimeout,
  });
  return { fake, clock, bridge };
}

/** Observes a promise without awaiting it. */
export function track(promise) {
  const state = { done: false, value: undefined, error: undefined };
  promise.then(
    (value) => Object.assign(state, { done: true, value }),
    (error) => Object.assign(state, { done: true, error }),
  );
  return state;
}
