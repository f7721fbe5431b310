// The capture daemon's one-shot subcommands as calls, one per subcommand,
// each resolving with the answer its callers read. `run(subcommand, opts)` is
// the bridge's daemon run: it resolves with the first value the run printed,
// or undefined when it printed none.
//
// One failure rule for every call. A run that fails rejects with the host's
// text (or the argument rule's). Beyond that the subcommand's kind decides:
// - `ok` (success is `ok: true`): anything else rejects with its `error`, or
//   with the subcommand's failure text when it carries none;
// - `result` (success is a result object): an answer carrying `error`, or no
//   object at all, rejects: the daemon confirmed nothing;
// - `done` (callers rely only on success): an answer carrying `error` or
//   `ok: false` rejects; no answer is success;
// - `read`: the first value as printed, never rejected for its content; each
//   read's fallback for no value stands beside it. The profile repair's plan
//   and apply are reads: their `ok` and `error` steer the repair flow (a
//   failed plan without a folder leads to the folder pick), which decodes them.
// Rejections are plain texts the caller can show.

import { isObject } from '../base/plain-values.js';

/** The text of a daemon-reported `error`: a string as is, else its JSON. */
export function daemonErrorText(error) {
  return typeof error === 'string' ? error : JSON.stringify(error);
}

/** The `error` an answer reports, as text, or null when it reports none. */
function reportedError(answer) {
  return isObject(answer) && answer.error ? daemonErrorText(answer.error) : null;
}

export const NO_RESULT = 'the daemon printed no result';
// A failure the daemon reports without an `error`, for the subcommands whose
// callers name it; any other says "{subcommand} failed".
const FAILED_TEXTS = Object.freeze({
  'register-autostart': 'Could not register autostart',
  'unregister-autostart': 'Could not unregister autostart',
});
const failedText = (subcommand) => FAILED_TEXTS[subcommand] ?? `${subcommand} failed`;

const DECODE = Object.freeze({
  ok(subcommand, answer) {
    if (isObject(answer) && answer.ok === true) return answer;
    throw reportedError(answer) ?? failedText(subcommand);
  },
  result(subcommand, answer) {
    const error = reportedError(answer);
    if (error !== null) throw error;
    if (!isObject(answer)) throw NO_RESULT;
    return answer;
  },
  done(subcommand, answer) {
    const error = reportedError(answer);
    if (error !== null) throw error;
    if (isObject(answer) && answer.ok === false) throw failedText(subcommand);
  },
  read(subcommand, answer) {
    return answer;
  },
});

/** The calls over `run`; the bridge spreads them into itself. */
export function createDaemonCommands(run) {
  async function call(kind, subcommand, opts) {
    return DECODE[kind](subcommand, await run(subcommand, opts));
  }

  return {
    /** `detect-wow` [root]: the detection object, or null when none was printed. */
    detectWow: async ({ root } = {}) => (await call('read', 'detect-wow', { root })) ?? null,

    /** `profile-manifest`: the manifest object, or null when none was printed. */
    profileManifest: async () => (await call('read', 'profile-manifest')) ?? null,

    /** `profile-repair-plan` [root]: the plan, or null when none was printed. */
    profileRepairPlan: async ({ root } = {}) => (await call('read', 'profile-repair-plan', { root })) ?? null,

    /** `profile-repair-apply` [root]: the applied summary, or null when none was printed. */
    profileRepairApply: async ({ root } = {}) => (await call('read', 'profile-repair-apply', { root })) ?? null,

    /** `init-saved-variables` path: the stub file was created (`ok` true). */
    initSavedVariables: ({ path }) => call('ok', 'init-saved-variables', { path }),

    /** `install-addons` addonsDir [profile]: `installed`, `removed`, `publicGuidance`. */
    installAddons: ({ addonsDir, profile } = {}) => call('result', 'install-addons', { addonsDir, profile }),

    /** `list-modules`: the first value, or null when none was printed. */
    listModules: async () => (await call('read', 'list-modules')) ?? null,

    /** `addon-status` addonsDir [profile]: the module entries; an empty list unless a list was printed. */
    async listAddonStatus(addonsDir, profile) {
      const answer = await call('read', 'addon-status', { addonsDir, profile });
      return Array.isArray(answer) ? answer : [];
    },

    /** `register-autostart` (`ok` true). */
    registerAutostart: () => call('ok', 'register-autostart'),

    /** `unregister-autostart` (`ok` true). */
    unregisterAutostart: () => call('ok', 'unregister-autostart'),

    /** `retirement-status`: the answer, or `offline` with no profiles when none was printed. */
    retirementStatus: async () => (await call('read', 'retirement-status')) ?? { state: 'offline', profiles: {} },

    /** `purge`: resolves with nothing once the daemon reported no failure. */
    purge: () => call('done', 'purge'),
  };
}
