// The dashboard shell: it mounts the frame (rail, header with the game tab
// strip, pane body, toast) and wires what every view shares: the status
// poll and its background effects, the update check, the selected profile,
// the views' mount and unmount, and the actions. It only wires; the
// decisions live in dashboard-state and the modules it calls. Nothing here
// shows, focuses or raises the window.

import { resolveAddonsDir } from '../host/addons-folder.js';
import * as defaultBridge from '../host/bridge.js';
import { createDashboardActions } from './dashboard-actions.js';
import { buildDashboardFrame } from './dashboard-frame.js';
import { createDashboardPoll } from './dashboard-poll.js';
import { createBackgroundMonitor, shortcutRoute, tabStripKey, viewFor } from './dashboard-state.js';
import { createToast } from './dashboard-toast.js';
import { createEscalationSignal } from '../model/escalation-signal.js';
import { createHealthAlarm } from '../model/health-alarm.js';
import { ANNIVERSARY, createProfileState, profileTabs } from '../model/profiles.js';
import { createRouter } from '../base/router.js';
import { createSession } from '../model/session.js';
import { createSubscriberSet } from '../base/subscriber-set.js';
import { createUpdateCheck } from '../updates/update-check.js';
import { renderAbout } from '../views/about/about.js';
import { renderModules } from '../views/modules/modules.js';
import { renderSettings } from '../views/settings/settings.js';
import { renderStatus } from '../views/status/status.js';
import { renderUpdates } from '../views/updates/updates.js';

export { deriveBackgroundEffects } from './dashboard-state.js';

/** The render function of each route of the view table. */
const RENDERERS = Object.freeze({
  status: renderStatus,
  modules: renderModules,
  updates: renderUpdates,
  settings: renderSettings,
  about: renderAbout,
});

/**
 * Builds the shell into `rootEl` and starts it. Options: `onReEnterWizard`
 * (the way back into the wizard), `session` (what the wizard remembered for
 * this page), `alarm` (health-alarm timings), and for tests `bridge`, `win`
 * (timers, keyboard and hash) and `now`. Returns { unmount(), ctx }.
 */
export function mountDashboard(
  rootEl,
  {
    onReEnterWizard,
    session = createSession(),
    alarm: alarmOptions = {},
    bridge = defaultBridge,
    win = globalThis.window,
    now = () => Date.now(),
  } = {},
) {
  // Shell state: created afresh at each mount.
  let lastStatus = null;
  let lastConfig = null;
  const profileState = createProfileState(ANNIVERSARY);
  let tabs = [];
  let tabKey = null;
  let repairRequest = null;
  let active = null; // { route, handle }

  const frame = buildDashboardFrame(rootEl, {
    onNavigate: (route) => router.navigate(route),
    onSelectTab: selectTab,
  });
  const toast = createToast(frame.toastEl, { win });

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
    frame.markRoute(route, view.label);
    const handle = RENDERERS[view.id](ctx);
    frame.showNode(handle.node);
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
  function selectTab(id) {
    if (!profileState.select(id, tabs)) return;
    tabKey = tabStripKey(tabs, profileState.selected());
    frame.renderTabs(tabs, profileState.selected());
    remount();
  }

  function syncTabs(manifest) {
    tabs = profileTabs(lastStatus, lastConfig, manifest);
    const changed = profileState.reconcile(tabs);
    const key = tabStripKey(tabs, profileState.selected());
    if (key !== tabKey) {
      tabKey = key;
      frame.renderTabs(tabs, profileState.selected());
    }
    if (changed) remount();
  }

  // --- the poll, the update check and the actions --------------------------
  const poll = createDashboardPoll({
    bridge,
    monitor: createBackgroundMonitor({
      alarm: createHealthAlarm({ ...alarmOptions, now }),
      signal: createEscalationSignal({ now }),
      now,
    }),
    win,
    onRead(status, config, manifest) {
      lastStatus = status;
      lastConfig = config;
      syncTabs(manifest);
    },
    onTones: (tones) => frame.setDotTone(tones.dotTone),
    navigateToStatus: () => router.navigate('status'),
  });

  const updates = createUpdateCheck({
    bridge,
    lastDaemonVersion: () => lastStatus?.daemonVersion,
    onPublish: (state) => frame.setUpdatePip(state.kind === 'available'),
  });

  const resolveAddonsDirFor = (profile) => resolveAddonsDir({ session, readConfig: bridge.readConfig }, profile);

  const actions = createDashboardActions({
    bridge,
    onReEnterWizard,
    resolveAddonsDir: resolveAddonsDirFor,
    requestRepair(request) {
      repairRequest = request;
      if (active && active.route === 'status') remount();
      else router.navigate('status');
    },
    now,
    toast: toast.show,
    userAgent: () => win.navigator?.userAgent ?? '',
  });

  // The window showing again: views that skip drawing while it is hidden
  // catch up then.
  const shown = createSubscriberSet();
  const onVisibility = () => {
    if (win.document?.visibilityState !== 'hidden') shown.publish();
  };

  // --- the view context ----------------------------------------------------
  const ctx = {
    bridge,
    navigate: (view) => router.navigate(view),
    toast: toast.show,
    resolveAddonsDir: resolveAddonsDirFor,
    getProfile: () => profileState.selected(),
    takeRepairRequest() {
      const request = repairRequest;
      repairRequest = null;
      return request;
    },
    onStatus: poll.onStatus,
    offStatus: poll.offStatus,
    getUpdate: updates.state,
    onUpdate: updates.onUpdate,
    offUpdate: updates.offUpdate,
    checkUpdates: updates.check,
    installUpdate: updates.install,
    actions,
    pageHidden: () => win.document?.visibilityState === 'hidden',
    onShown: shown.add,
    offShown: shown.delete,
  };

  // --- start ---------------------------------------------------------------
  function onKeyDown(event) {
    const route = shortcutRoute(event);
    if (!route) return;
    event.preventDefault();
    router.navigate(route);
  }

  win.addEventListener('keydown', onKeyDown);
  win.document?.addEventListener('visibilitychange', onVisibility);
  const router = createRouter(mountView, { win });
  router.start();
  poll.start();
  void updates.check(false);

  return {
    ctx,
    unmount() {
      poll.stop();
      win.removeEventListener('keydown', onKeyDown);
      win.document?.removeEventListener('visibilitychange', onVisibility);
      toast.stop();
      if (active && typeof active.handle.unmount === 'function') {
        try {
          active.handle.unmount();
        } catch {
          // Unmounting goes on.
        }
      }
      router.stop();
      poll.releaseTray();
    },
  };
}
