// Mounts one dashboard view alone on a blank page of the test server, with
// the real style sheet and bridge, the fake shell answering from
// `globalThis.__scenario`, and a view context whose toast, navigation and
// actions are recorded in `globalThis.__log`.
//
// Scenario fields: `profile`; `config` and `status` (objects, raw text, or
// null for no file); `configReadError`; `addonsDirs` (profile to AddOns
// folder); `addonStatus` (profile to the answer list, or "fail");
// `install` (the install-addons answer, "fail", or "hold" to wait for
// `__release()`); `autostart` (answer or "fail"); `logs`; `desktop`
// (the saved path or an error text starting with "!"); `dialog` (the chosen
// path, null for cancel); `reinstall` and `uninstall` ("fail:{text}" or a
// value) for the recorded actions.
import { BLANK_PATH } from './support/static-server.js';

export const VIEWS_SHELL = `{
  handlers: {
    run_daemon: ({ args }) => {
      const s = globalThis.__scenario;
      const option = (name) => { const i = args.indexOf(name); return i < 0 ? null : args[i + 1]; };
      const answer = (value) => {
        if (value === 'fail') throw 'failed to launch daemon: program not found';
        return typeof value === 'string' ? value : JSON.stringify(value);
      };
      switch (args[0]) {
        case 'addon-status': return answer((s.addonStatus || {})[option('--profile') || 'anniversary'] || []);
        case 'install-addons':
          if (s.install === 'hold') return new Promise((resolve) => { globalThis.__release = () => resolve(JSON.stringify({ installed: [], removed: [] })); });
          return answer(s.install || { installed: [], removed: [] });
        case 'register-autostart':
        case 'unregister-autostart':
          return answer(s.autostart || { ok: true });
        default: throw 'unexpected daemon run: ' + args.join(' ');
      }
    },
    read_config: () => {
      const s = globalThis.__scenario;
      if (s.configReadError) throw s.configReadError;
      return s.config == null ? '' : typeof s.config === 'string' ? s.config : JSON.stringify(s.config);
    },
    write_config: ({ json }) => {
      if (globalThis.__scenario.writeError) throw globalThis.__scenario.writeError;
      globalThis.__scenario.config = JSON.parse(json);
      return null;
    },
    read_status: () => {
      const s = globalThis.__scenario;
      return s.status == null ? '' : typeof s.status === 'string' ? s.status : JSON.stringify(s.status);
    },
    read_log: ({ name }) => ((globalThis.__scenario.logs || {})[name] ?? ''),
    open_folder: ({ path }) => { if (globalThis.__scenario.openFolderError) throw globalThis.__scenario.openFolderError; return null; },
    open_url: () => { throw 'the opener is not available'; },
    save_diagnostics_to_desktop: ({ filename }) => {
      const desktop = globalThis.__scenario.desktop ?? '/home/m/Desktop';
      if (desktop.startsWith('!')) throw desktop.slice(1);
      return desktop + '/' + filename;
    },
    save_diagnostics_via_dialog: () => globalThis.__scenario.dialog ?? null,
  },
}`;

/** Opens a page with the view `name` ("modules", "settings", "about") mounted. */
export async function openView(harness, name, scenario) {
  const handle = await harness.openPage({ path: BLANK_PATH, shell: VIEWS_SHELL });
  await handle.page.evaluate(async ({ view, data }) => {
    globalThis.__scenario = data;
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
      const outcome = globalThis.__scenario[name];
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
      resolveAddonsDir: async (profile) => (globalThis.__scenario.addonsDirs || {})[profile || 'anniversary'] ?? null,
      getProfile: () => globalThis.__scenario.profile || 'anniversary',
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
  }, { view: name, data: scenario });
  return handle;
}

/** The recorded toasts, navigations and actions. */
export const viewLog = (page) => page.evaluate(() => globalThis.__log);
export const scenarioValue = (page, key) => page.evaluate((k) => globalThis.__scenario[k], key);
