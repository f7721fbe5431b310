// The page's entry script: the boot. It asks the guild server whether this
// install may run, reads the durable setup evidence, and puts one of four
// screens in the window: the waiting card, the retirement screen, the
// first-run wizard (window shown) or the dashboard (window left hidden).
// While the server cannot be reached it checks again every 30 seconds.
// Once per page life it also installs the silent update (now and every six
// hours) and, at the end of the first full boot, verifies a pending update's
// relaunch.

import * as bridge from './lib/host/bridge.js';
import { alarmTimingsFromQuery } from './lib/model/alarm-timings.js';
import { createAutoUpdate } from './lib/updates/auto-update.js';
import { decideBootRoute } from './lib/boot/boot-route.js';
import { mountDashboard } from './lib/dashboard/dashboard.js';
import { ANNIVERSARY } from './lib/model/profiles.js';
import { pageStorage } from './lib/base/page-storage.js';
import { isMinimalRepair } from './lib/flows/re-pair/repair-flow.js';
import { createRepairScreen } from './lib/flows/re-pair/repair-screen.js';
import { createOwnerFlag, decideRetirementRoute } from './lib/boot/retirement.js';
import { createSession } from './lib/model/session.js';
import { createManifestCache } from './lib/updates/update-manifest.js';
import { inferCompleted, readSetupState } from './lib/boot/setup-state.js';
import { createMachine } from './lib/wizard/wizard-machine.js';
import { failingTo, isExpectedFailure, reportFailure } from './lib/base/report-failure.js';
import { removedScreen } from './lib/model/uninstall-texts.js';

const RECHECK_MS = 30000;

const screens = {
  startup: document.getElementById('startup-status'),
  wizard: document.getElementById('wizard'),
  dashboard: document.getElementById('dashboard'),
  retirement: document.getElementById('retirement'),
  removed: document.getElementById('removed'),
};
const uninstallButton = document.getElementById('retirement-uninstall');

// Local storage may refuse access; the owner flag then reads as not set.
const ownerFlag = createOwnerFlag(pageStorage);

// Health-alarm timings: the defaults, unless a test loaded the page with a
// query asking for shorter ones.
const alarmTimings = alarmTimingsFromQuery(globalThis.location.search);

// What the wizard's find step remembers for the dashboard during this page's
// life: the chosen game and its AddOns folder.
const session = createSession();

// The update server's last manifest, shared by every dashboard mount.
const manifestCache = createManifestCache();

// The silent update and the relaunch verification; neither shows the window.
const { installAutoUpdateHook, verifyPendingUpdateRelaunch } = createAutoUpdate({ bridge, storage: pageStorage });

const state = {
  machine: null, // the wizard's step machine, kept for re-entry
  wizard: null, // the mounted wizard screen's handle
  repairScreen: null, // the minimal re-pair panels, built on first use
  dashboard: null, // the mounted dashboard's handle
  recheckTimer: null,
  firstBootDone: false,
  trayLitForLink: false, // the tray asks the member to link again
};

const show = (...sections) => sections.forEach((section) => { section.hidden = false; });
const hide = (...sections) => sections.forEach((section) => { section.hidden = true; });

function scheduleRecheck() {
  if (state.recheckTimer !== null) return;
  state.recheckTimer = setTimeout(() => {
    state.recheckTimer = null;
    void boot();
  }, RECHECK_MS);
}

function cancelRecheck() {
  if (state.recheckTimer === null) return;
  clearTimeout(state.recheckTimer);
  state.recheckTimer = null;
}

function unmountDashboard() {
  const handle = state.dashboard;
  state.dashboard = null;
  if (!handle) return;
  try {
    handle.unmount();
  } catch (error) {
    // A half-gone dashboard is replaced all the same, with a trace.
    reportFailure('dashboard unmount', error);
  }
}

function showWaiting() {
  hide(screens.wizard, screens.dashboard, screens.retirement);
  show(screens.startup);
  bridge.stopCapture().catch(failingTo('waiting: stop capture'));
}

function showRetirement() {
  cancelRecheck();
  unmountDashboard();
  hide(screens.startup, screens.wizard, screens.dashboard);
  show(screens.retirement);
  bridge.stopCapture().catch(failingTo('retirement: stop capture'));
  uninstallButton.disabled = false;
  uninstallButton.onclick = async () => {
    uninstallButton.disabled = true;
    try {
      await bridge.uninstallZevovevor();
    } catch (error) {
      failingTo('retirement: uninstall')(error);
      uninstallButton.disabled = false;
    }
  };
  bridge.showWindow().catch(failingTo('retirement: show window'));
}

/**
 * The last screen once the uninstall has removed the data of a copy that
 * keeps running (one that was not installed): capture is stopped and
 * nothing starts it again; the screen says what happened and stays.
 */
function showRemoved() {
  cancelRecheck();
  unmountDashboard();
  hide(screens.startup, screens.wizard, screens.dashboard, screens.retirement);
  const { heading, lines } = removedScreen(globalThis.navigator?.userAgent);
  const headingEl = document.getElementById('removed-heading');
  headingEl.textContent = heading;
  document.getElementById('removed-lines').replaceChildren(...lines.map((line) => {
    const p = document.createElement('p');
    p.textContent = line;
    return p;
  }));
  show(screens.removed);
  headingEl.focus();
}

function showDashboard() {
  hide(screens.startup, screens.wizard);
  show(screens.dashboard);
  // Idempotent: makes sure capture runs whenever the dashboard is shown.
  bridge.startCapture().catch(failingTo('dashboard: start capture'));
  if (state.trayLitForLink) {
    state.trayLitForLink = false;
    bridge.setTrayAttention(false).catch(failingTo('dashboard: tray attention'));
  }
  unmountDashboard();
  state.dashboard = mountDashboard(screens.dashboard, {
    onReEnterWizard,
    // After Settings has drawn its own answer to the click.
    onUninstalled: () => setTimeout(showRemoved, 0),
    session,
    alarm: alarmTimings,
    manifestCache,
  });
}

/**
 * The wizard screen, mounted on first use. `enterAt` names the step a
 * re-entry goes to: the machine is pointed there before mounting, so that a
 * complete machine does not hand straight back to the dashboard. The boot
 * shows the window itself, and only for a true first run.
 */
async function wizardScreen(enterAt = null) {
  if (!state.wizard) {
    // Loaded only when the wizard is needed: a set-up install never shows it.
    const { mountWizard } = await import('./lib/wizard/wizard-screen.js');
    if (!state.wizard) {
      if (enterAt) state.machine.goto(enterAt);
      state.wizard = mountWizard({
        machine: state.machine,
        bridge,
        session,
        onFinished: showDashboard,
        onRetired: () => {
          ownerFlag.clear();
          showRetirement();
        },
      });
    }
  }
  return state.wizard;
}

/** The wizard section, emptied of the dashboard, for the minimal re-pair panels. */
function takeWindowForPairPanel() {
  unmountDashboard();
  if (state.wizard) state.wizard.unmount();
  hide(screens.startup, screens.dashboard, screens.retirement);
  show(screens.wizard);
}

function repairScreen() {
  if (!state.repairScreen) {
    state.repairScreen = createRepairScreen({
      bridge,
      session,
      takeWindow: takeWindowForPairPanel,
      showDashboard,
      onRetired: () => {
        ownerFlag.clear();
        showRetirement();
      },
      reEnter: onReEnterWizard,
    });
  }
  return state.repairScreen;
}

/**
 * The dashboard's only way back into the wizard: to link again (step
 * `pair`, with `minimal` for the single pair panel). A set-up install links
 * again through that panel and returns to the dashboard; one that is not
 * linked yet gets the full wizard on its link step. A second game never
 * falls into the first-run wizard, which is the default profile's
 * onboarding: it is set up from the Status view. `opts.run === false`
 * draws the link step or panel and waits for the member's click.
 */
async function onReEnterWizard(step, opts = {}) {
  unmountDashboard();
  const config = await bridge.readConfig().catch(failingTo('re-entry: read config', null));
  if (isMinimalRepair(step, opts, config)) {
    // The pairing can take minutes; the caller does not wait for it.
    repairScreen().run(opts).catch((error) => {
      failingTo('re-pair')(error);
      showDashboard();
    });
    return;
  }
  const profile = opts && opts.profile;
  if (profile && profile !== ANNIVERSARY) {
    showDashboard();
    return;
  }
  hide(screens.startup, screens.dashboard, screens.retirement);
  const wizard = await wizardScreen(step);
  await wizard.enterWizardAt(step, opts);
}

async function remoteRetirementState() {
  try {
    const answer = await bridge.retirementStatus();
    return answer && typeof answer === 'object' ? answer.state : 'offline';
  } catch (error) {
    return failingTo('retirement status', 'offline')(error);
  }
}

async function boot() {
  try {
    const route = decideRetirementRoute(await remoteRetirementState(), ownerFlag.isSet());
    if (route.cacheOwner) ownerFlag.set();
    if (route.view === 'retired') {
      ownerFlag.clear();
      showRetirement();
      return;
    }
    if (route.view === 'waiting') {
      showWaiting();
      scheduleRecheck();
      return;
    }
    if (route.retry) scheduleRecheck();
    hide(screens.startup, screens.retirement);

    if (state.firstBootDone) {
      if (route.view === 'pair') {
        // The server no longer knows this install. This runs from a timer
        // while the member may be playing: the pair panel (or, for an
        // install never linked, the link step) waits for their click instead
        // of opening the connect page (and taking the focus) for a code in a
        // hidden window, and the tray asks them to look.
        await bridge.stopCapture().catch(failingTo('unpaired: stop capture'));
        await onReEnterWizard('pair', { minimal: true, run: false }).catch(failingTo('unpaired: pair panel'));
        state.trayLitForLink = true;
        bridge.setTrayAttention(true).catch(failingTo('unpaired: tray attention'));
      }
      return;
    }

    // First full boot only; the hook itself runs once per page life. It
    // comes before any screen is shown: it reads the update record the
    // previous process left, before this page's own updates can write one.
    installAutoUpdateHook();

    const { status, config } = await readSetupState({
      readStatus: bridge.readStatus,
      readConfig: bridge.readConfig,
    });
    state.machine = createMachine(inferCompleted(status, config));
    state.firstBootDone = true;
    if (decideBootRoute(status, config).view === 'dashboard') {
      showDashboard();
    } else {
      hide(screens.dashboard, screens.retirement);
      await wizardScreen();
      bridge.showWindow().catch(failingTo('first run: show window'));
    }
    void verifyPendingUpdateRelaunch();
  } catch (error) {
    // A bridge or daemon failure means the host cannot answer yet: wait and
    // check again. Anything else is a fault in the boot, said as such.
    if (!isExpectedFailure(error)) {
      reportFailure('boot', error);
      return;
    }
    showWaiting();
    scheduleRecheck();
  }
}

void boot();
