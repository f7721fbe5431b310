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
import { bridgeNotingChanges, createDashboardPoll } from './dashboard-poll.js';
import { createBackgroundMonitor, sameTabStrip, shortcutRoute } from './dashboard-state.js';
import { createViewContext } from './view-context.js';
import { createViewPane } from './view-pane.js';
import { VIEW_IDS } from './view-table.js';
import { createToast } from './dashboard-toast.js';
import { createEscalationSignal } from '../model/escalation-signal.js';
import { DEFAULT_GRACE_MS, createHealthAlarm } from '../model/health-alarm.js';
import { isStartSettling } from '../model/start-grace.js';
import { deriveAlertTones } from '../model/account-status.js';
import { createProfileState, profileTabs } from '../model/profiles.js';
import { createFocusGuard } from '../base/focus-rule.js';
import { createRouter } from '../base/router.js';
import { createSession } from '../model/session.js';
import { createSubscriberSet } from '../base/subscriber-set.js';
import { createUpdateCheck } from '../updates/update-check.js';
import { createManifestCache, fetchLatestManifest } from '../updates/update-manifest.js';

/**
 * Builds the shell into `rootEl` and starts it. Options: `onReEnterWizard`
 * (the way back into the wizard), `onUninstalled(outcome)` (the data of a
 * copy that stays running has been removed), `session` (what the wizard
 * remembered for this page), `alarm` (health-alarm timings), `manifestCache`
 * (the update manifest kept across mounts; a fresh one by default), and for
 * tests `bridge`, `win`
 * (timers, keyboard and hash) and `now`. Returns { unmount(), ctx }.
 */
export function mountDashboard(
  rootEl,
  {
    onReEnterWizard,
    onUninstalled,
    session = createSession(),
    alarm: alarmOptions = {},
    manifestCache = createManifestCache(),
    bridge = defaultBridge,
    win = globalThis.window,
    now = () => Date.now(),
  } = {},
) {
  // Shell state: created afresh at each mount.
  let lastStatus = null;
  let lastConfig = null;
  // The tab shown last in this page's life: a dashboard mounted again (after
  // a link, for one) stays on the game the member was looking at.
  const profileState = createProfileState(session.dashboardProfile());
  let tabs = [];
  let drawnStrip = null; // { tabs, selected } as last drawn
  let repairRequest = null;

  const frame = buildDashboardFrame(rootEl, {
    onNavigate: (route) => router.navigate(route),
    onSelectTab: selectTab,
  });
  const toast = createToast(frame.toastEl, { win });
  // Focus is never left on the body when a redraw takes the control used.
  const focusGuard = createFocusGuard(frame.shellEl, { announcer: frame.announcerEl, fallbackHeading: frame.titleEl });

  // --- views ---------------------------------------------------------------
  const pane = createViewPane(frame, () => ctx);
  const remount = pane.remount;

  // --- profile tabs --------------------------------------------------------
  function selectTab(id) {
    if (!profileState.select(id, tabs)) return;
    session.rememberDashboardProfile(profileState.selected());
    drawnStrip = { tabs, selected: profileState.selected() };
    frame.renderTabs(tabs, drawnStrip.selected);
    remount();
  }

  function syncTabs(manifest) {
    tabs = profileTabs(lastStatus, lastConfig, manifest);
    const changed = profileState.reconcile(tabs);
    if (changed) session.rememberDashboardProfile(profileState.selected());
    const strip = { tabs, selected: profileState.selected() };
    if (!sameTabStrip(strip, drawnStrip)) {
      drawnStrip = strip;
      frame.renderTabs(tabs, strip.selected);
    }
    if (changed) remount();
  }

  // --- the poll, the update check and the actions --------------------------
  // Capture the set-up or a link has just started gets the alarm's boot
  // grace to connect before the dot, the tray or Status call it a problem.
  const startGrace = () => ({
    startedAtMs: session.captureStartedAt(),
    graceMs: alarmOptions.graceMs ?? DEFAULT_GRACE_MS,
  });
  const startSettling = (status, config) => {
    const atMs = now();
    const tones = deriveAlertTones(status, config, { nowSec: Math.floor(atMs / 1000) });
    return isStartSettling(startGrace(), status, tones, atMs);
  };

  const poll = createDashboardPoll({
    bridge,
    monitor: createBackgroundMonitor({
      alarm: createHealthAlarm({ ...alarmOptions, now }),
      signal: createEscalationSignal({ now }),
      now,
      startGrace,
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

  // Views, actions and the update check get the bridge that tells the poll
  // when the files may have changed, so a read taken before is not reused.
  const viewBridge = bridgeNotingChanges(bridge, poll.noteChange);

  const updates = createUpdateCheck({
    bridge: viewBridge,
    readStatus: async () => (await poll.latestRead()).status,
    lastDaemonVersion: () => lastStatus?.daemonVersion,
    onPublish: (state) => frame.setUpdatePip(state.kind === 'available'),
    fetchManifest: (opts) => fetchLatestManifest({ ...opts, cache: manifestCache }),
  });

  const resolveAddonsDirFor = (profile) => resolveAddonsDir({ session, readConfig: viewBridge.readConfig }, profile);

  const actions = createDashboardActions({
    bridge: viewBridge,
    onReEnterWizard,
    onUninstalled,
    resolveAddonsDir: resolveAddonsDirFor,
    requestRepair(request) {
      repairRequest = request;
      if (pane.activeRoute() === 'status') remount();
      else router.navigate('status');
    },
    now,
    toast: toast.show,
    userAgent: () => win.navigator?.userAgent ?? '',
  });

  // The window showing again: views that skip drawing while it is hidden
  // catch up then.
  const shown = createSubscriberSet('view shown subscriber');
  const onVisibility = () => {
    if (win.document?.visibilityState !== 'hidden') shown.publish();
  };

  // --- the view context ----------------------------------------------------
  const ctx = createViewContext({
    bridge: viewBridge,
    poll,
    updates,
    shown,
    pageHidden: () => win.document?.visibilityState === 'hidden',
    navigate: (view) => router.navigate(view),
    toast: toast.show,
    resolveAddonsDir: resolveAddonsDirFor,
    getProfile: () => profileState.selected(),
    startSettling,
    takeRepairRequest() {
      const request = repairRequest;
      repairRequest = null;
      return request;
    },
    actions,
  });

  // --- start ---------------------------------------------------------------
  function onKeyDown(event) {
    const route = shortcutRoute(event);
    if (!route) return;
    event.preventDefault();
    router.navigate(route);
  }

  win.addEventListener('keydown', onKeyDown);
  win.document?.addEventListener('visibilitychange', onVisibility);
  const router = createRouter(pane.show, { routes: VIEW_IDS, win });
  // The first round is in flight before the first view mounts, so the view's
  // read (and the update check's) is that round's.
  poll.start();
  router.start();
  void updates.check(false);

  return {
    ctx,
    unmount() {
      poll.stop();
      focusGuard.stop();
      win.removeEventListener('keydown', onKeyDown);
      win.document?.removeEventListener('visibilitychange', onVisibility);
      toast.stop();
      pane.unmount();
      router.stop();
      poll.releaseTray();
    },
  };
}
