// Fake shell options (as page-side source text) that answer like a host
// with a daemon: the retirement answer, status.json, config.json and the
// profile manifest come from `globalThis.__sim` inside the page, so a test
// changes them mid-run with page.evaluate(() => { __sim.status = ... }).
//
// __sim fields: retirement ("owner" | "retired" | "unpaired" | "offline" |
// "fail"), status and config (objects, raw text, or null for no file),
// manifest (the profile-manifest answer or null), detect (the detect-wow
// answer), startCaptureError, stopCaptureError and uninstallError (error
// texts, or null to succeed), pairResult (the line a pairing run ends with,
// or null for a run that prints nothing) and pairDelayMs (between the code
// and that line); addonStatus (the addon-status answer, default none) and
// installDelayMs (how long an install-addons run takes).

export function scriptedDaemonShell({
  retirement = 'owner',
  status = null,
  config = null,
  manifest = null,
  extraHandlers = '',
  options = '',
} = {}) {
  const sim = {
    retirement, status, config, manifest, detect: null, startCaptureError: null, stopCaptureError: null,
    uninstallError: null, pairDelayMs: 0, addonStatus: null, installDelayMs: 0,
  };
  return `{
  handlers: (() => {
    const sim = globalThis.__sim = ${JSON.stringify(sim)};
    const text = (value) => (value === null || value === undefined ? '' : typeof value === 'string' ? value : JSON.stringify(value));
    return {
      run_daemon: ({ args }) => {
        switch (args[0]) {
          case 'retirement-status':
            if (sim.retirement === 'fail') throw 'failed to launch daemon: program not found';
            if (sim.retirement === 'offline') return 'warn: guild server unreachable\\n';
            return 'info: asking the guild server\\n' + JSON.stringify({ state: sim.retirement, profiles: {} }) + '\\n';
          case 'profile-manifest':
            return text(sim.manifest);
          case 'purge':
            return JSON.stringify({ ok: true, removed: [] });
          case 'detect-wow':
            if (sim.detect === 'fail') throw 'daemon exited with status 1: simulated failure';
            return text(sim.detect);
          case 'addon-status':
            return text(sim.addonStatus);
          case 'install-addons':
            return new Promise((resolve) => setTimeout(() => resolve(JSON.stringify({ installed: [], removed: [] })), sim.installDelayMs));
          default:
            return JSON.stringify({ ok: true });
        }
      },
      // With sim.pairResult set, a pairing run prints its code, then that result.
      run_pair: (args, fake) => {
        if (sim.pairResult) {
          setTimeout(() => {
            fake.emit('pair://line', JSON.stringify({ event: 'pairing_started', code: 'QZV-7K4M', verification_url: 'https://guild.example/connect' }));
            setTimeout(() => {
              fake.emit('pair://line', JSON.stringify(sim.pairResult));
              fake.emit('pair://done', null);
            }, sim.pairDelayMs);
          }, 0);
        }
        return null;
      },
      read_status: () => text(sim.status),
      read_config: () => text(sim.config),
      write_config: ({ json }) => { sim.config = JSON.parse(json); return null; },
      start_capture: () => { if (sim.startCaptureError) throw sim.startCaptureError; return null; },
      stop_capture: () => { if (sim.stopCaptureError) throw sim.stopCaptureError; return null; },
      show_window: () => null,
      hide_window: () => null,
      set_tray_attention: () => null,
      open_url: () => null,
      is_dev_build: () => true,
      uninstall_zevovevor: () => new Promise((resolve, reject) => {
        sim.finishUninstall = () => (sim.uninstallError ? reject(sim.uninstallError) : resolve(null));
      }),
      ${extraHandlers}
    };
  })(),
  ${options}
}`;
}

/** A paired install's config.json. */
export const PAIRED_CONFIG = Object.freeze({
  paired: true,
  savedVariablesPath: 'C:\\WoW\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua',
});

/** A healthy status.json written `ageSec` seconds before `nowMs`. */
export function healthyStatus(nowMs, { ageSec = 0, ...fields } = {}) {
  const now = Math.floor(nowMs / 1000);
  return {
    daemonVersion: '1.4.2',
    addonVersion: '1.4.0',
    connected: true,
    lastSyncAt: now - ageSec - 5,
    updatedAt: now - ageSec,
    lastError: null,
    eventsSyncedTotal: 12,
    ...fields,
  };
}
