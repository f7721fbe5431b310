// Mounts the Status view alone on a blank page of the test server, with the
// real style sheet, the real bridge over the scripted daemon, and a view
// context built the way the dashboard shell builds it. A test changes
// status.json, config.json or a daemon answer mid-run through `__sim` (see
// scripted-daemon.js).
//
// `sim` names the Status view's daemon in short: status, config (objects,
// raw text, or null for no file); detect (the detect-wow answer); install
// (the install-addons answer; the runs are read with callsTo); plan
// ({ [root or ""]: answer }); apply (the profile-repair-apply answer, or
// "hold" to keep it running until __sim.release('profile-repair-apply',
// answer)); stubs ({ [path]: answer }); picks (folders the picker answers in
// turn, null for cancel); startCaptureError, stopCaptureError,
// openFolderError (error texts).
// An answer "fail" makes that daemon run fail.
//
// In the page: __ctx (the view context), __log (rePair, navigate,
// openProfileRepair and diagnostics calls), __toasts, __poll() (reads both
// files through the bridge and hands them to the status subscribers, as the
// dashboard's poll does), __publishUpdate(state), __remount() (a fresh
// render, as a route change or tab switch does), __view (the handle).
import { BLANK_PATH } from './static-server.js';
import { answerOf, answersByOption, fail, scriptedDaemonShell } from './scripted-daemon.js';

export const T0 = Date.UTC(2026, 0, 10, 20, 0, 0);
export const NOW_SEC = Math.floor(T0 / 1000);

/** The scripted daemon's scenario for the Status view's short `sim`. */
export function statusScenario({
  detect, install, plan, apply, stubs, startCaptureError, stopCaptureError, openFolderError, ...files
} = {}) {
  const calls = {};
  if (startCaptureError) calls.start_capture = fail(startCaptureError);
  if (stopCaptureError) calls.stop_capture = fail(stopCaptureError);
  if (openFolderError) calls.open_folder = fail(openFolderError);
  return {
    ...files,
    strict: true,
    chatter: '[info] working',
    calls,
    runs: {
      'detect-wow': answerOf(detect ?? {}),
      'install-addons': answerOf(install ?? { ok: true }),
      'profile-repair-plan': answersByOption('--root', plan, { ok: false, error: 'WoW folder not found' }),
      'profile-repair-apply': answerOf(apply ?? ''),
      'init-saved-variables': answersByOption('--path', stubs, { ok: true }),
    },
  };
}

/** Opens a page with the Status view mounted for `profile`. */
export async function openStatusView(harness, { sim = {}, profile = 'anniversary', update = null, request = null } = {}) {
  const handle = await harness.openPage({ path: BLANK_PATH, shell: scriptedDaemonShell(statusScenario(sim)), clock: { time: T0 } });
  await handle.page.evaluate(async ({ profile: selected, update: initialUpdate, request: pending }) => {
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = '/styles.css';
    document.head.append(sheet);
    const body = document.body.appendChild(document.createElement('div'));
    body.className = 'pane-body';

    const bridge = await import('/lib/host/bridge.js');
    const { renderStatus } = await import('/lib/views/status/status.js');
    const statusSubs = new Set();
    const updateSubs = new Set();
    const shownSubs = new Set();
    let update = initialUpdate ?? { kind: 'unknown', installed: '—', isDev: false };
    let request = pending;
    globalThis.__log = [];
    globalThis.__toasts = [];
    globalThis.__profile = selected;
    const { createViewContext } = await import('/lib/dashboard/view-context.js');
    const readBoth = async () => {
      const [status, config] = await Promise.all([
        bridge.readStatus().catch(() => null),
        bridge.readConfig().catch(() => null),
      ]);
      return { status, config };
    };
    globalThis.__ctx = createViewContext({
      bridge,
      poll: { latestRead: readBoth, onStatus: (cb) => statusSubs.add(cb), offStatus: (cb) => statusSubs.delete(cb) },
      updates: {
        state: () => update,
        onUpdate: (cb) => updateSubs.add(cb),
        offUpdate: (cb) => updateSubs.delete(cb),
        check: async () => update,
        install: async () => { throw 'no update available'; },
      },
      shown: { add: (cb) => shownSubs.add(cb), delete: (cb) => shownSubs.delete(cb) },
      pageHidden: () => globalThis.__hidden === true,
      navigate: (view) => __log.push(['navigate', view]),
      toast: (msg, tone = 'ok') => __toasts.push([String(msg), tone]),
      resolveAddonsDir: async () => null,
      getProfile: () => globalThis.__profile,
      takeRepairRequest: () => { const r = request; request = null; return r; },
      actions: {
        rePair: (profile) => __log.push(['rePair', profile ?? null]),
        openProfileRepair: ({ browse = false } = {}) => {
          __log.push(['openProfileRepair', browse]);
          request = { browse, requestedAt: Date.now() };
          globalThis.__remount();
        },
        saveDiagnosticsDesktop: async () => __log.push(['saveDiagnosticsDesktop']),
      },
    });
    // The window hiding and showing again, as the page's visibility reports it.
    globalThis.__setHidden = (hidden) => {
      globalThis.__hidden = hidden;
      if (!hidden) for (const cb of [...shownSubs]) cb();
    };
    globalThis.__subscribers = () => statusSubs.size + updateSubs.size + shownSubs.size;
    // As the dashboard's poll does: read both files, hand them to the subscribers.
    globalThis.__poll = async () => {
      const { status, config } = await readBoth();
      for (const cb of [...statusSubs]) cb(status, config);
    };
    globalThis.__publishUpdate = (state) => { update = state; for (const cb of [...updateSubs]) cb(state); };
    globalThis.__remount = () => {
      globalThis.__view?.unmount();
      globalThis.__view = renderStatus(globalThis.__ctx);
      body.replaceChildren(globalThis.__view.node);
      globalThis.__view.mount();
    };
    globalThis.__remount();
  }, { profile, update, request });
  await handle.page.clock.runFor(10);
  return handle;
}

/** What the view shows, visible parts only. */
export function statusView(page) {
  return page.evaluate(() => {
    const v = document.querySelector('.view-status');
    const shown = (sel) => { const n = v.querySelector(sel); return n && !n.hidden ? n : null; };
    const texts = (root, sel) => (root ? [...root.querySelectorAll(sel)].map((n) => n.textContent) : []);
    const figs = shown('.figs');
    return {
      dot: v.querySelector('.lead-dot').className,
      headline: v.querySelector('.lead-title').textContent,
      subline: v.querySelector('.lead-sub').textContent,
      figures: figs ? Object.fromEntries([...figs.querySelectorAll('.fig')].map((f) =>
        [f.querySelector('.fig-label').textContent, f.querySelector('.fig-value').textContent])) : null,
      repair: shown('.repair-panel') && {
        title: v.querySelector('.repair-panel h3').textContent,
        copy: v.querySelector('.repair-panel .panel-copy').textContent,
        rows: texts(v.querySelector('.repair-rows'), 'li').map((t) => t),
        buttons: texts(v.querySelector('.repair-panel'), 'button'),
      },
      error: shown('.error-panel')?.querySelector('.error-text').textContent ?? null,
      connect: shown('.connect-panel') && {
        text: v.querySelector('.connect-panel p').textContent,
        buttons: texts(v.querySelector('.connect-panel'), 'button'),
      },
      era: shown('.era-panel') && {
        text: texts(v.querySelector('.era-panel'), 'p'),
        items: texts(v.querySelector('.era-panel'), 'li'),
        buttons: texts(v.querySelector('.era-panel'), 'button'),
      },
      folder: shown('.folder-card') && [v.querySelector('.folder-card .pill').textContent,
        v.querySelector('.folder-account')?.textContent ?? null, v.querySelector('.folder-path').textContent],
      accounts: shown('.accounts-card') && {
        heading: v.querySelector('.accounts-heading').textContent,
        rows: [...v.querySelectorAll('.acct-row')].map((r) => [r.querySelector('.acct-dot').className,
          r.querySelector('.acct-key').textContent, r.querySelector('.tag')?.textContent ?? '', r.querySelector('.acct-state').textContent]),
      },
      chips: texts(v.querySelector('.status-chips'), 'button'),
      footer: v.querySelector('.status-foot').textContent,
    };
  });
}

export const click = (page, selector) => page.locator(selector).click();
export const log = (page) => page.evaluate(() => globalThis.__log);
export const toasts = (page) => page.evaluate(() => globalThis.__toasts);
