// Mounts one dashboard view alone on a blank page of the test server, with
// the real style sheet and bridge, the scripted daemon answering from a
// scenario in the views' short terms, and a view context whose toast,
// navigation and actions are recorded in `globalThis.__log`.
//
// Scenario fields: `profile`; `config` and `status` (objects, raw text, or
// null for no file); `configReadError`, `writeError`, `openFolderError`;
// `addonsDirs` (profile to AddOns folder); `addonStatus` (profile to the
// answer list, or "fail"); `install` (the install-addons answer, "fail", or
// "hold" to wait for `__sim.release('install-addons', answer)`);
// `autostart` (answer or "fail"); `logs`; `desktop` (the saved path or an
// error text starting with "!"); `dialog` (the chosen path, null for
// cancel); `reinstall` and `uninstall` ("fail:{text}" or a value) for the
// recorded actions. The view's own fields stay on `__sim` beside the
// daemon's, so a test changes them mid-run there too.
import { BLANK_PATH } from './static-server.js';
import { answerOf, answersByOption, fail, scriptedDaemonShell } from './scripted-daemon.js';

const LAUNCH_FAILED = 'failed to launch daemon: program not found';

/** The scripted daemon's scenario for the views' short terms. */
export function viewScenario({
  addonStatus = {}, install, autostart, configReadError, writeError, openFolderError, desktop, ...fields
} = {}) {
  const calls = { open_url: fail('the opener is not available') };
  if (configReadError) calls.read_config = fail(configReadError);
  if (writeError) calls.write_config = fail(writeError);
  if (openFolderError) calls.open_folder = fail(openFolderError);
  if (typeof desktop === 'string' && desktop.startsWith('!')) calls.save_diagnostics_to_desktop = fail(desktop.slice(1));
  const autostartAnswer = answerOf(autostart ?? { ok: true }, LAUNCH_FAILED);
  return {
    ...fields,
    desktop,
    strict: true,
    calls,
    runs: {
      // A run without --profile is the anniversary profile's.
      'addon-status': answersByOption('--profile', { ...addonStatus, '': addonStatus.anniversary ?? [] }, [], LAUNCH_FAILED),
      'install-addons': answerOf(install ?? { installed: [], removed: [] }, LAUNCH_FAILED),
      'register-autostart': autostartAnswer,
      'unregister-autostart': autostartAnswer,
    },
  };
}

/** Opens a page with the view `name` ("modules", "settings", "about") mounted. */
export async function openView(harness, name, scenario) {
  const handle = await harness.openPage({ path: BLANK_PATH, shell: scriptedDaemonShell(viewScenario(scenario)) });
  await handle.page.evaluate(async ({ view }) => {
    globalThis.__log = { toasts: [], navigate: [], actions: [] };
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = '/styles.css';
    document.head.append(sheet);
    const body = document.createElement('div');
    body.className = 'pane-body';
    document.body.append(body);

    const bridge = await import('/lib/host/bridge.js');
    const { createDiagnosticsActions } = await import('/lib/dashboard/diagnostics-save.js');
    const render = (await import(`/lib/views/${view}/${view}.js`))[`render${view[0].toUpperCase()}${view.slice(1)}`];
    const toast = (msg, tone = 'ok') => globalThis.__log.toasts.push([tone, msg]);
    const scripted = (name) => async (...args) => {
      globalThis.__log.actions.push([name, ...args]);
      const outcome = globalThis.__sim[name];
      if (typeof outcome === 'string' && outcome.startsWith('fail:')) throw outcome.slice(5);
      return outcome;
    };
    const diagnostics = createDiagnosticsActions({ bridge, toast, userAgent: () => 'test agent' });
    const { createViewContext } = await import('/lib/dashboard/view-context.js');
    const none = () => {};
    const ctx = createViewContext({
      bridge,
      poll: {
        latestRead: async () => {
          const [status, config] = await Promise.all([
            bridge.readStatus().catch(() => null),
            bridge.readConfig().catch(() => null),
          ]);
          return { status, config };
        },
        onStatus: none,
        offStatus: none,
      },
      updates: {
        state: () => ({ kind: 'unknown', installed: '—', isDev: false }),
        onUpdate: none,
        offUpdate: none,
        check: async () => undefined,
        install: async () => { throw 'no update available'; },
      },
      shown: { add: none, delete: none },
      pageHidden: () => false,
      navigate: (route) => globalThis.__log.navigate.push(route),
      toast,
      resolveAddonsDir: async (profile) => (globalThis.__sim.addonsDirs || {})[profile || 'anniversary'] ?? null,
      getProfile: () => globalThis.__sim.profile || 'anniversary',
      takeRepairRequest: () => null,
      actions: {
        rePair: scripted('rePair'),
        openProfileRepair: scripted('openProfileRepair'),
        reinstallAddons: scripted('reinstall'),
        uninstall: scripted('uninstall'),
        saveDiagnosticsDesktop: async () => {
          globalThis.__log.actions.push(['saveDiagnosticsDesktop']);
          return diagnostics.saveDiagnosticsDesktop();
        },
        saveDiagnosticsDialog: async () => {
          globalThis.__log.actions.push(['saveDiagnosticsDialog']);
          return diagnostics.saveDiagnosticsDialog();
        },
      },
    });
    globalThis.__mount = async () => {
      const handle = render(ctx);
      body.replaceChildren(handle.node);
      await handle.mount();
      return true;
    };
    await globalThis.__mount();
  }, { view: name });
  return handle;
}

/** The recorded toasts, navigations and actions. */
export const viewLog = (page) => page.evaluate(() => globalThis.__log);
