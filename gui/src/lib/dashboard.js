// The dashboard shell: the rail, the header with the game tab strip, the
// active view and the toast, plus what every view shares: the status poll
// and its background effects, the update check, the selected profile and
// the actions. It only wires; the decisions live in dashboard-state and the
// modules it calls. Nothing here shows, focuses or raises the window.

import * as defaultBridge from './bridge.js';
import { clear, el } from './dom.js';
import { createEscalationSignal } from './escalation-signal.js';
import { createHealthAlarm } from './health-alarm.js';
import { iconSvg } from './icons.js';
import { ANNIVERSARY, createProfileState, profileTabs } from './profiles.js';
import { createRouter } from './router.js';
import {
  POLL_INTERVAL_MS,
  TOAST_MS,
  VIEWS,
  addonsDirForProfile,
  createBackgroundMonitor,
  firstKnownVersion,
  initialUpdateState,
  shortcutRoute,
  tabButtonModel,
  tabStripKey,
  unsupportedUpdateState,
  viewFor,
} from './dashboard-state.js';
import { renderStatus } from './views/status.js';

export { deriveBackgroundEffects } from './dashboard-state.js';

export const WOW_FOLDER_NOT_SET = 'WoW folder not set yet';
export const NO_UPDATE_AVAILABLE = 'no update available';

// A route whose view is not written yet mounts an empty view section.
function emptyView(id) {
  return () => ({ node: el('section', { class: `view view-${id}` }) });
}

const RENDERERS = Object.freeze({
  ...Object.fromEntries(VIEWS.map((view) => [view.id, emptyView(view.id)])),
  status: renderStatus,
});

function callEach(callbacks, value) {
  for (const callback of [...callbacks]) {
    try {
      callback(value);
    } catch {
      // A subscriber's failure never stops the poll or the other subscribers.
    }
  }
}

/**
 * Builds the shell into `rootEl` and starts it. Options: `onReEnterWizard`
 * (the way back into the wizard), `alarm` (health-alarm timings), and for
 * tests `bridge`, `win` (timers, keyboard and hash) and `now`.
 * Returns { unmount(), ctx }.
 */
export function mountDashboard(
  rootEl,
  { onReEnterWizard, alarm: alarmOptions = {}, bridge = defaultBridge, win = globalThis.window, now = () => Date.now() } = {},
) {
  // Shell state: created afresh at each mount.
  let lastStatus = null;
  let lastConfig = null;
  const profileState = createProfileState(ANNIVERSARY);
  let manifest = [];
  let tabs = [];
  let tabKey = null;
  const statusSubscribers = new Set();
  const updateSubscribers = new Set();
  let updateState = initialUpdateState();
  const monitor = createBackgroundMonitor({
    alarm: createHealthAlarm({ ...alarmOptions, now }),
    signal: createEscalationSignal({ now }),
    now,
  });
  let repairRequest = null;
  let active = null; // { route, handle }
  let toastTimer = null;
  let pollTimer = null;
  // Whether this mount last lit the tray. The next mount assumes a normal
  // tray and only reports flips, so an unmount puts it back.
  let trayLit = false;

  // --- DOM -----------------------------------------------------------------
  const railItems = VIEWS.map((view) =>
    el(
      'button',
      {
        type: 'button',
        class: 'rail-item',
        dataset: { id: view.id },
        title: view.label,
        'aria-label': view.label,
        onclick: () => router.navigate(view.id),
      },
      el('span', { class: 'rail-ic', html: iconSvg(view.icon, 19) }),
      el('span', { class: 'rail-label', text: view.label }),
      view.id === 'status' ? el('span', { class: 'rail-dot' }) : null,
      view.id === 'updates' ? el('span', { class: 'rail-pip' }) : null,
    ),
  );
  const railDot = railItems[0].querySelector('.rail-dot');
  const railPip = railItems.find((item) => item.dataset.id === 'updates').querySelector('.rail-pip');
  const rail = el(
    'nav',
    { class: 'rail', 'aria-label': 'Sections' },
    el(
      'div',
      { class: 'brand' },
      el('span', { class: 'brand-mark', html: iconSvg('link', 17) }),
      el('b', { class: 'brand-word', text: 'Zevovevor' }),
    ),
    railItems,
  );
  const hdDot = el('span', { class: 'hd-dot' });
  const title = el('h1', { class: 'hd-title', text: 'Status' });
  const tabStrip = el('div', { class: 'hd-tabs', role: 'tablist', 'aria-label': 'Game', hidden: true });
  const body = el('div', { class: 'pane-body' });
  const toastEl = el('div', { class: 'toast', role: 'status', 'aria-live': 'polite', hidden: true });
  const pane = el(
    'div',
    { class: 'pane' },
    el('header', { class: 'pane-hd' }, hdDot, title, tabStrip),
    body,
    toastEl,
  );
  clear(rootEl).append(el('div', { class: 'shell' }, rail, pane));

  // --- views ---------------------------------------------------------------
  function mountView(route) {
    if (active && typeof active.handle.unmount === 'function') {
      try {
        active.handle.unmount();
      } catch {
        // The old view is being replaced either way.
      }
    }
    const view = viewFor(route);
    for (const item of railItems) {
      const on = item.dataset.id === route;
      item.classList.toggle('on', on);
      if (on) item.setAttribute('aria-current', 'page');
      else item.removeAttribute('aria-current');
    }
    title.textContent = view.label;
    const handle = RENDERERS[view.id](ctx);
    clear(body).append(handle.node);
    active = { route: view.id, handle };
    if (typeof handle.mount === 'function') {
      try {
        handle.mount();
      } catch (error) {
        console.warn('view mount failed', error);
      }
    }
  }

  function remount() {
    if (active) mountView(active.route);
  }

  // --- profile tabs --------------------------------------------------------
  function renderTabs() {
    const selected = profileState.selected();
    tabStrip.hidden = tabs.length === 0;
    clear(tabStrip).append(
      ...tabs.map((tab) => {
        const model = tabButtonModel(tab, selected);
        return el('button', {
          type: 'button',
          class: model.className,
          role: 'tab',
          'aria-selected': String(model.selected),
          dataset: { profile: model.profile },
          title: model.title,
          text: model.text,
          onclick: () => selectTab(model.profile),
        });
      }),
    );
  }

  function selectTab(id) {
    if (!profileState.select(id, tabs)) return;
    tabKey = tabStripKey(tabs, profileState.selected());
    renderTabs();
    remount();
  }

  function syncTabs() {
    tabs = profileTabs(lastStatus, lastConfig, manifest);
    const changed = profileState.reconcile(tabs);
    const key = tabStripKey(tabs, profileState.selected());
    if (key !== tabKey) {
      tabKey = key;
      renderTabs();
    }
    if (changed) remount();
  }

  // --- the poll ------------------------------------------------------------
  async function readManifest() {
    try {
      const values = await bridge.runDaemon('profile-manifest');
      return Array.isArray(values) ? values : [];
    } catch {
      return [];
    }
  }

  async function poll() {
    const needManifest = manifest.length === 0;
    const [status, config, manifestValues] = await Promise.all([
      bridge.readStatus().catch(() => null),
      bridge.readConfig().catch(() => null),
      needManifest ? readManifest() : [],
    ]);
    const first = manifestValues[0];
    if (needManifest && first && Array.isArray(first.profiles) && first.profiles.length > 0) {
      manifest = first.profiles;
    }
    lastStatus = status;
    lastConfig = config;
    syncTabs();

    const { tones, effects } = monitor.poll(status, config);
    railDot.className = `rail-dot tone-${tones.dotTone}`;
    hdDot.className = `hd-dot tone-${tones.dotTone}`;

    if (effects.recover) bridge.startCapture().catch(() => monitor.recoveryRejected());
    if (effects.navigateToStatus) {
      try {
        router.navigate('status');
      } catch {
        // Pre-positioning the hidden page is a courtesy.
      }
    }
    if (effects.trayAttention !== null) {
      trayLit = effects.trayAttention === true;
      bridge.setTrayAttention(trayLit).catch(() => {});
    }
    if (effects.toast) bridge.notifyDisconnected().catch(() => {});

    callEach(statusSubscribers, status);
  }

  // --- updates -------------------------------------------------------------
  function publishUpdate(state) {
    updateState = state;
    railPip.classList.toggle('show', state.kind === 'available');
    callEach(updateSubscribers, state);
  }

  async function freshDaemonVersion() {
    try {
      return (await bridge.readStatus())?.daemonVersion;
    } catch {
      return null;
    }
  }

  async function checkUpdates(force = false) {
    let installed = firstKnownVersion(lastStatus?.daemonVersion);
    if (installed === 'dev') installed = firstKnownVersion(await freshDaemonVersion());
    if (installed === 'dev') installed = firstKnownVersion(await bridge.appVersion());
    const isDev = await bridge.isDevBuild();
    const updater = globalThis.quorvaneShell?.updater;
    if (!updater || typeof updater.check !== 'function') {
      publishUpdate(unsupportedUpdateState({ installed, isDev }));
      return updateState;
    }
    // The check through the shell's updater facility (forced or not) comes
    // with that facility; until then a shell that offers one leaves the
    // state alone.
    return updateState;
  }

  // A pending update exists only once the updater facility's check has
  // found one.
  async function installUpdate() {
    throw NO_UPDATE_AVAILABLE;
  }

  // --- actions -------------------------------------------------------------
  async function resolveAddonsDir(profile) {
    const isDefault = !profile || profile === ANNIVERSARY;
    const remembered = globalThis.__addonsDir;
    if (isDefault && typeof remembered === 'string' && remembered !== '') return remembered;
    const config = await bridge.readConfig().catch(() => null);
    return addonsDirForProfile(config, profile);
  }

  const actions = {
    rePair(profile) {
      if (typeof onReEnterWizard !== 'function') return undefined;
      const opts = { minimal: true };
      if (profile && profile !== ANNIVERSARY) opts.profile = profile;
      return onReEnterWizard('pair', opts);
    },
    openProfileRepair({ browse = false } = {}) {
      repairRequest = { browse: browse === true, requestedAt: now() };
      if (active && active.route === 'status') remount();
      else router.navigate('status');
    },
    async reinstallAddons() {
      const addonsDir = await resolveAddonsDir(ANNIVERSARY);
      if (!addonsDir) throw WOW_FOLDER_NOT_SET;
      const values = await bridge.runDaemon('install-addons', { addonsDir });
      const first = values[0];
      if (first && typeof first === 'object' && first.error) throw String(first.error);
      return values;
    },
    async uninstall() {
      try {
        await bridge.stopCapture();
      } catch {
        // The purge goes ahead; stopping first only spares it a race.
      }
      return bridge.runDaemon('purge');
    },
  };

  // --- toast ---------------------------------------------------------------
  function toast(msg, tone = 'ok') {
    const kind = tone === 'err' ? 'err' : 'ok';
    if (toastTimer !== null) win.clearTimeout(toastTimer);
    toastEl.className = `toast tone-${kind}`;
    clear(toastEl).append(
      el('span', { class: 'toast-ic', html: iconSvg(kind === 'err' ? 'alert' : 'circleCheck', 15) }),
      el('span', { class: 'toast-msg', text: String(msg ?? '') }),
    );
    toastEl.hidden = false;
    toastTimer = win.setTimeout(() => {
      toastTimer = null;
      toastEl.hidden = true;
    }, TOAST_MS);
  }

  // --- the view context ----------------------------------------------------
  const ctx = {
    bridge,
    navigate: (view) => router.navigate(view),
    toast,
    resolveAddonsDir,
    getProfile: () => profileState.selected(),
    takeRepairRequest() {
      const request = repairRequest;
      repairRequest = null;
      return request;
    },
    onStatus: (cb) => statusSubscribers.add(cb),
    offStatus: (cb) => statusSubscribers.delete(cb),
    getUpdate: () => updateState,
    onUpdate: (cb) => updateSubscribers.add(cb),
    offUpdate: (cb) => updateSubscribers.delete(cb),
    checkUpdates,
    installUpdate,
    actions,
  };

  // --- start ---------------------------------------------------------------
  function onKeyDown(event) {
    const route = shortcutRoute(event);
    if (!route) return;
    event.preventDefault();
    router.navigate(route);
  }

  win.addEventListener('keydown', onKeyDown);
  const router = createRouter(mountView, { win });
  router.start();
  void poll();
  pollTimer = win.setInterval(() => void poll(), POLL_INTERVAL_MS);
  void checkUpdates(false);

  return {
    ctx,
    unmount() {
      win.clearInterval(pollTimer);
      win.removeEventListener('keydown', onKeyDown);
      if (toastTimer !== null) win.clearTimeout(toastTimer);
      if (active && typeof active.handle.unmount === 'function') {
        try {
          active.handle.unmount();
        } catch {
          // Unmounting goes on.
        }
      }
      router.stop();
      if (trayLit) {
        trayLit = false;
        bridge.setTrayAttention(false).catch(() => {});  // best-effort; the next mount relights it
      }
    },
  };
}
