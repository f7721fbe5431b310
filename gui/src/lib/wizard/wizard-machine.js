// The first-run wizard's step machine: which step is current, each step's
// status and its last error. Pure: drawing and running the steps is the
// wizard screen's job.

/** The wizard's steps in order; the first five are required, `done` is terminal. */
export const STEPS = Object.freeze([
  'welcome',
  'detect-wow',
  'pair',
  'install-addons',
  'register-autostart',
  'done',
]);

export const REQUIRED = Object.freeze(STEPS.slice(0, -1));
export const DONE = 'done';

/** Step statuses. */
const STEP_STATUS = Object.freeze({
  PENDING: 'pending',
  ACTIVE: 'active',
  OK: 'ok',
  ERROR: 'error',
});

function checkStep(step) {
  if (!STEPS.includes(step)) throw new Error(`unknown step: ${step}`);
  return step;
}

function completedList(init) {
  if (Array.isArray(init)) return init;
  if (init && typeof init === 'object' && Array.isArray(init.completed)) return init.completed;
  return [];
}

/**
 * A machine whose listed steps start `ok` and the rest `pending`; the first
 * required step not `ok` (or `done`) is current and active. Takes either the
 * list of completed steps or `{ completed }`.
 */
export function createMachine(init = {}) {
  const completed = completedList(init);
  for (const step of completed) checkStep(step);
  const status = new Map();
  const errors = new Map();
  for (const step of STEPS) {
    status.set(step, step !== DONE && completed.includes(step) ? STEP_STATUS.OK : STEP_STATUS.PENDING);
    errors.set(step, null);
  }
  let current = DONE;

  function firstIncompleteStep() {
    return REQUIRED.find((step) => status.get(step) !== STEP_STATUS.OK) ?? null;
  }

  function activate(step) {
    current = step;
    if (status.get(step) !== STEP_STATUS.OK) status.set(step, STEP_STATUS.ACTIVE);
    errors.set(step, null);
  }

  function advance() {
    activate(firstIncompleteStep() ?? DONE);
  }

  advance();

  return {
    current: () => current,
    status: (step) => status.get(checkStep(step)),
    error: (step) => errors.get(checkStep(step)),
    firstIncompleteStep,
    isComplete: () => firstIncompleteStep() === null,

    /** The step is done; the first incomplete required step (or `done`) becomes current. */
    succeed(step) {
      checkStep(step);
      status.set(step, STEP_STATUS.OK);
      errors.set(step, null);
      advance();
    },

    /** The step failed: it holds as the current step with its message, for a retry. */
    fail(step, message) {
      checkStep(step);
      const text = message === undefined || message === null ? '' : String(message);
      status.set(step, STEP_STATUS.ERROR);
      errors.set(step, text === '' ? 'failed' : text);
      current = step;
    },

    /** Makes the step current and active, even when it was done (to run it again). */
    goto(step) {
      checkStep(step);
      current = step;
      status.set(step, STEP_STATUS.ACTIVE);
      errors.set(step, null);
    },
  };
}
