// Saving the diagnostics report: gathering its inputs through the bridge,
// naming the file, and the two saves the dashboard offers (straight to the
// Desktop, or where a Save dialog says), each ending in a toast. The bridge,
// the toast and the clock are parameters.

import { buildDiagnosticsReport } from '../model/diagnostics.js';
import { errorText } from '../base/plain-values.js';
import { failingTo } from '../base/report-failure.js';

const LOG_NAMES = Object.freeze(['supervise.log', 'start_capture.log', 'daemon.log']);

const two = (n) => String(n).padStart(2, '0');

/** "Quorvane-diagnostics-{year}-{month}-{day}.txt", from the local date. */
export function diagnosticsFileName(date) {
  const year = String(date.getFullYear()).padStart(4, '0');
  return `Quorvane-diagnostics-${year}-${two(date.getMonth() + 1)}-${two(date.getDate())}.txt`;
}

/**
 * Reads status, config and the three logs concurrently; every failure
 * becomes null (a log's failure text is kept in `meta.logErrors`, so the
 * report can say why a log is missing).
 */
async function gatherDiagnosticsInputs(bridge, { now, userAgent }) {
  const logErrors = {};
  const readLog = (name) => bridge.readLog(name).catch((error) => {
    logErrors[name] = errorText(error);
    return null;
  });
  const [status, config, superviseLog, startCaptureLog, daemonLog] = await Promise.all([
    bridge.readStatus().catch(failingTo('diagnostics: read status', null)),
    bridge.readConfig().catch(failingTo('diagnostics: read config', null)),
    ...LOG_NAMES.map(readLog),
  ]);
  const daemonVersion = status && typeof status.daemonVersion === 'string' ? status.daemonVersion : '';
  return {
    status,
    config,
    superviseLog,
    startCaptureLog,
    daemonLog,
    meta: { appVersion: daemonVersion, os: userAgent, now, logErrors },
  };
}

/**
 * The dashboard's two diagnostics actions. Neither rejects: the outcome is
 * a toast. Each resolves with the written path, or null after a cancel or a
 * failure.
 */
export function createDiagnosticsActions({ bridge, toast, now = () => new Date(), userAgent = () => '' }) {
  async function build() {
    const at = now();
    const inputs = await gatherDiagnosticsInputs(bridge, { now: at, userAgent: userAgent() });
    return { filename: diagnosticsFileName(at), text: buildDiagnosticsReport(inputs) };
  }

  function failed(error) {
    toast(`Couldn't save diagnostics: ${errorText(error)}`, 'err');
    return null;
  }

  return {
    async saveDiagnosticsDesktop() {
      try {
        const { filename, text } = await build();
        const path = await bridge.saveDiagnosticsToDesktop(filename, text);
        // Opening the Desktop is a courtesy: not waited for, failure ignored.
        Promise.resolve()
          .then(() => bridge.openFolder(path))
          .catch(failingTo('diagnostics: open Desktop'));
        toast(`Saved ${filename} to your Desktop`);
        return path;
      } catch (error) {
        return failed(error);
      }
    },

    async saveDiagnosticsDialog() {
      try {
        const { filename, text } = await build();
        const path = await bridge.saveDiagnosticsViaDialog(filename, text);
        if (path) toast(`Saved diagnostics to ${path}`);
        return path ?? null;
      } catch (error) {
        return failed(error);
      }
    },
  };
}
