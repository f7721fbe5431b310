// The page's only road to the native host: the host's commands, the pairing
// event stream, notifications and the app version, over the shell's global
// API. The global API is reached at each call, never at module load, so the
// order in which the page's modules are evaluated does not matter.
// Rejections carry one plain error text, as the host gives it.

import { buildArgs, parseJsonObjects } from './daemon-client.js';
import { isObject, errorText } from './plain-values.js';

export const PAIR_START_TIMEOUT_MS = 30000;
export const NOTIFICATION_TITLE = 'Quorvane Zevovevor';
export const LOG_NAMES = Object.freeze(['supervise.log', 'start_capture.log', 'daemon.log']);

export const PAIR_NO_RESPONSE = 'Pairing did not start (no response). Please try again.';
export const PAIR_CLOSED_BEFORE_AUTHORIZED = 'Pairing window closed before you authorized.';
export const PAIR_COULD_NOT_START = 'Could not start pairing.';
export const DISCONNECTED_BODY =
  'Lost connection to the guild — click the tray icon when you\'re out of danger.';

const SHELL_UNAVAILABLE = "the shell's global API is unavailable";
const EVENTS_UNAVAILABLE = "the shell's event facility is unavailable";

/** A data file's text as an object; null when absent, empty or not a JSON object. */
function parseDataFile(text) {
  if (typeof text !== 'string' || text.trim() === '') return null;
  try {
    const value = JSON.parse(text);
    return isObject(value) ? value : null;
  } catch {
    return null;
  }
}

export const UNREADABLE_CONFIG = 'config.json is not valid JSON, so it was left unchanged. Try again in a moment; if this keeps happening, repair or remove config.json in the data folder.';

function textOrNull(value) {
  return typeof value === 'string' ? value : null;
}

function updateRecoveryFailedBody(expectedVersion) {
  const version = String(expectedVersion ?? '').trim() || 'recovery';
  return `Update ${version} installed, but the Zevovevor did not reconnect - click the tray icon when you are out of danger.`;
}

/**
 * Builds the bridge. Tests inject the shell lookup and the clock; the page
 * uses the default bridge below.
 */
export function createBridge({
  getShell = () => globalThis.quorvaneShell,
  setTimeout: setTimer = (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: clearTimer = (handle) => globalThis.clearTimeout(handle),
} = {}) {
  async function invoke(command, args = {}) {
    const shell = getShell();
    if (!shell || !shell.core || typeof shell.core.invoke !== 'function') throw SHELL_UNAVAILABLE;
    return shell.core.invoke(command, args);
  }

  async function invokeForNothing(command, args = {}) {
    await invoke(command, args);
  }

  async function runDaemon(subcommand, opts = {}) {
    let args;
    try {
      args = buildArgs(subcommand, opts);
    } catch (error) {
      throw errorText(error);
    }
    const stdout = await invoke('run_daemon', { args });
    return parseJsonObjects(typeof stdout === 'string' ? stdout : '');
  }

  async function firstValue(subcommand, opts) {
    const values = await runDaemon(subcommand, opts);
    return values.length > 0 ? values[0] : undefined;
  }

  async function readConfig() {
    return parseDataFile(await invoke('read_config'));
  }

  /**
   * The configuration a merge patch is built on: an absent or empty file is
   * an empty object; a rejected read rejects; text that is not a JSON object
   * (one the daemon is halfway through writing, or a damaged file the member
   * can still repair) rejects too, because a patch built or written over it
   * would drop the pairing, the endpoint and every other profile.
   */
  async function readConfigForUpdate() {
    const text = await invoke('read_config');
    const current = parseDataFile(text);
    if (current !== null) return current;
    if (typeof text === 'string' && text.trim() !== '') throw UNREADABLE_CONFIG;
    return {};
  }

  // Best-effort: a notification problem never interrupts a poll, capture or
  // the boot.
  async function notify(body) {
    try {
      const notification = getShell()?.notification;
      if (!notification || typeof notification.sendNotification !== 'function') return;
      let granted = true;
      if (typeof notification.isPermissionGranted === 'function') {
        granted = (await notification.isPermissionGranted()) === true;
      }
      if (!granted && typeof notification.requestPermission === 'function') {
        granted = (await notification.requestPermission()) === 'granted';
      }
      if (!granted) return;
      await notification.sendNotification({ title: NOTIFICATION_TITLE, body });
    } catch {
      // Dropped on purpose.
    }
  }

  /**
   * Pairing as a live stream: the daemon prints the code at once and then
   * waits minutes for the member to authorise. Resolves with the pairing
   * result; rejects only when the event facility is missing or a listener
   * cannot be registered.
   */
  function runPair(onStart, opts = {}) {
    return new Promise((resolve, reject) => {
      const events = getShell()?.event;
      if (!events || typeof events.listen !== 'function') {
        reject(EVENTS_UNAVAILABLE);
        return;
      }
      const profile = opts && opts.profile !== undefined ? opts.profile : null;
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
        try {
          Promise.resolve(unlisten()).catch(() => {});
        } catch {
          // A listener that cannot be removed changes nothing any more.
        }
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
          try {
            const answer = typeof onStart === 'function' ? onStart(line) : undefined;
            if (answer && typeof answer.then === 'function') answer.then(undefined, () => {});
          } catch {
            // The code panel's trouble does not affect pairing.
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
            const unlisten = await events.listen(name, handler);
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

  return {
    runDaemon,

    async listModules() {
      const value = await firstValue('list-modules');
      return value === undefined ? null : value;
    },

    async listAddonStatus(addonsDir, profile) {
      const value = await firstValue('addon-status', { addonsDir, profile });
      return Array.isArray(value) ? value : [];
    },

    async retirementStatus() {
      const value = await firstValue('retirement-status');
      return value === undefined ? { state: 'offline', profiles: {} } : value;
    },

    runPair,

    async readStatus() {
      return parseDataFile(await invoke('read_status'));
    },

    readConfig,

    readConfigForUpdate,

    /**
     * Shallow merge into config.json: each top-level key of the patch
     * replaces that key's whole value. Nothing is written when the current
     * file cannot be read as a JSON object (see readConfigForUpdate).
     */
    async writeConfig(patch) {
      if (!isObject(patch)) throw 'config patch must be an object';
      const current = await readConfigForUpdate();
      const json = `${JSON.stringify({ ...current, ...patch }, null, 2)}\n`;
      await invoke('write_config', { json });
    },

    openUrl: (url) => invokeForNothing('open_url', { url }),
    showWindow: () => invokeForNothing('show_window'),
    setTrayAttention: (on) => invokeForNothing('set_tray_attention', { on: on === true }),

    notifyDisconnected: () => notify(DISCONNECTED_BODY),
    notifyUpdateRecoveryFailed: (expectedVersion) => notify(updateRecoveryFailedBody(expectedVersion)),

    pickFolder: async () => textOrNull(await invoke('pick_folder')),
    openFolder: (path) => invokeForNothing('open_folder', { path }),
    revealItem: (path) => invokeForNothing('reveal_item', { path }),
    startCapture: () => invokeForNothing('start_capture'),
    stopCapture: () => invokeForNothing('stop_capture'),
    uninstallZevovevor: () => invokeForNothing('uninstall_zevovevor'),

    async readLog(name) {
      const text = await invoke('read_log', { name });
      return typeof text === 'string' ? text : '';
    },

    async appVersion() {
      try {
        const app = getShell()?.app;
        if (!app || typeof app.getVersion !== 'function') return null;
        const version = await app.getVersion();
        return typeof version === 'string' && version !== '' ? version : null;
      } catch {
        return null;
      }
    },

    async isDevBuild() {
      try {
        return (await invoke('is_dev_build')) === true;
      } catch {
        return false;
      }
    },

    saveDiagnosticsToDesktop: (filename, contents) =>
      invoke('save_diagnostics_to_desktop', { filename, contents }),
    saveDiagnosticsViaDialog: async (filename, contents) =>
      textOrNull(await invoke('save_diagnostics_via_dialog', { filename, contents })),
  };
}

// The page's bridge: the global API and the timers are looked up at each call.
const bridge = createBridge();

export const {
  runDaemon,
  listModules,
  listAddonStatus,
  retirementStatus,
  runPair,
  readStatus,
  readConfig,
  readConfigForUpdate,
  writeConfig,
  openUrl,
  showWindow,
  setTrayAttention,
  notifyDisconnected,
  notifyUpdateRecoveryFailed,
  pickFolder,
  openFolder,
  revealItem,
  startCapture,
  stopCapture,
  uninstallZevovevor,
  readLog,
  appVersion,
  isDevBuild,
  saveDiagnosticsToDesktop,
  saveDiagnosticsViaDialog,
} = bridge;
