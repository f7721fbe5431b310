// The page's road to the host's commands, the pairing event stream,
// notifications and the app version, over the shell's global API. The
// updater facility (shell-updater) and the manifest read (update-manifest,
// through the same transport) are the other roads; all of them start in
// this folder (shell-api). The global API is looked up at each call, never at module load.
// Rejections carry one plain error text, as the host gives it. The pieces
// live beside it: the transport (shell-transport), the texts (bridge-texts),
// the configuration merge (config-merge) and the pairing stream
// (pairing-stream).

import { DISCONNECTED_BODY, NOTIFICATION_TITLE, updateRecoveryFailedBody } from './bridge-texts.js';
import {
  CONFIG_PATCH_NOT_OBJECT, configBaseForUpdate, mergedConfigText, parseDataFile,
} from './config-merge.js';
import { buildArgs, firstValue, parseJsonObjects } from './daemon-client.js';
import { runPairStream } from './pairing-stream.js';
import { errorText, isObject } from '../base/plain-values.js';
import { createShellTransport } from './shell-transport.js';
import { currentShell } from './shell-api.js';

// A host answer that is a path: any string (the host's own), else null.
function stringOrNull(value) {
  return typeof value === 'string' ? value : null;
}

/**
 * Builds the bridge. Tests inject the shell lookup and the clock; the page
 * uses the default bridge below.
 */
export function createBridge({
  getShell = currentShell,
  setTimeout: setTimer = (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: clearTimer = (handle) => globalThis.clearTimeout(handle),
} = {}) {
  const transport = createShellTransport(getShell);
  const { invoke } = transport;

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

  async function firstDaemonValue(subcommand, opts) {
    return firstValue(await runDaemon(subcommand, opts));
  }

  async function readConfig() {
    return parseDataFile(await invoke('read_config'));
  }

  /**
   * The configuration a merge patch is built on: an absent or empty file is
   * an empty object; a rejected read rejects, and so does text that is not
   * a JSON object (see configBaseForUpdate).
   */
  async function readConfigForUpdate() {
    return configBaseForUpdate(await invoke('read_config'));
  }

  // The file's text and the configuration read from it (see configBaseForUpdate).
  async function readConfigTextForUpdate() {
    const text = await invoke('read_config');
    configBaseForUpdate(text);
    return typeof text === 'string' ? text : '';
  }

  return {
    runDaemon,

    async listModules() {
      const value = await firstDaemonValue('list-modules');
      return value === undefined ? null : value;
    },

    async listAddonStatus(addonsDir, profile) {
      const value = await firstDaemonValue('addon-status', { addonsDir, profile });
      return Array.isArray(value) ? value : [];
    },

    async retirementStatus() {
      const value = await firstDaemonValue('retirement-status');
      return value === undefined ? { state: 'offline', profiles: {} } : value;
    },

    /** Pairing as a live stream (see pairing-stream); resolves with the pairing result. */
    runPair(onStart, opts = {}) {
      return runPairStream({
        listen: transport.eventListener(),
        invoke,
        setTimer,
        clearTimer,
        onStart,
        profile: opts && opts.profile !== undefined ? opts.profile : null,
      });
    },

    async readStatus() {
      return parseDataFile(await invoke('read_status'));
    },

    readConfig,

    readConfigForUpdate,

    /**
     * Shallow merge into config.json: each top-level key of the patch
     * replaces that key's whole value, and every byte it does not change
     * stays as the file has it (see mergedConfigText). Nothing is written
     * when the current file cannot be read as a JSON object (see
     * readConfigForUpdate).
     */
    async writeConfig(patch) {
      if (!isObject(patch)) throw CONFIG_PATCH_NOT_OBJECT;
      const text = await readConfigTextForUpdate();
      await invoke('write_config', { json: mergedConfigText(text, patch) });
    },

    openUrl: (url) => invokeForNothing('open_url', { url }),
    showWindow: () => invokeForNothing('show_window'),
    setTrayAttention: (on) => invokeForNothing('set_tray_attention', { on: on === true }),

    notifyDisconnected: () => transport.notify(NOTIFICATION_TITLE, DISCONNECTED_BODY),
    notifyUpdateRecoveryFailed: (expectedVersion) =>
      transport.notify(NOTIFICATION_TITLE, updateRecoveryFailedBody(expectedVersion)),

    pickFolder: async () => stringOrNull(await invoke('pick_folder')),
    openFolder: (path) => invokeForNothing('open_folder', { path }),
    revealItem: (path) => invokeForNothing('reveal_item', { path }),
    startCapture: () => invokeForNothing('start_capture'),
    stopCapture: () => invokeForNothing('stop_capture'),
    uninstallZevovevor: () => invokeForNothing('uninstall_zevovevor'),

    async readLog(name) {
      const text = await invoke('read_log', { name });
      return typeof text === 'string' ? text : '';
    },

    appVersion: () => transport.appVersion(),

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
      stringOrNull(await invoke('save_diagnostics_via_dialog', { filename, contents })),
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
