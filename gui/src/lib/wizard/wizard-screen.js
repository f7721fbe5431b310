// The first-run wizard on screen: the step strip, the current step's panel
// and buttons, and the work behind each step (`renderWizard`, `runStep`).
// Every side effect goes through the bridge it is given.

import { resolveAddonsDir } from '../host/addons-folder.js';
import { el, clear } from '../base/dom.js';
import { settleFocus } from '../base/focus-rule.js';
import { showPairCode } from './pair-code-panel.js';
import { runFindStep } from './wizard-find-step.js';
import { DONE, STEPS } from './wizard-machine.js';
import {
  ADDONS_DIR_MISSING, LINKED_BODY, LINKED_HEADING, PAIRING_FAILED,
  skippedAccountsText, stepTexts, wizardProfileLabel,
} from './wizard-texts.js';
import { errorText } from '../base/plain-values.js';
import { createSession } from '../model/session.js';
import { failingTo, noteFailure } from '../base/report-failure.js';

const LINKED_PAUSE_MS = 1100;

/**
 * The wizard's panel and action row: the busy state, a screen drawn from
 * its heading, paragraphs, content and buttons, and the `view` the find
 * step draws its screens through.
 */
function createWizardPanel(doc, panel, actions) {
  function busy(on) {
    doc.documentElement.classList.toggle('busy', on);
    for (const button of actions.querySelectorAll('button')) button.disabled = on;
  }

  function paragraph(spec) {
    if (!spec) return null;
    return el('p', { class: spec.class }, spec.text);
  }

  function drawPanel({ heading, paragraphs = [], content = null, buttons = [] }) {
    clear(panel);
    const title = el('h1', {}, heading);
    panel.append(title, ...paragraphs.map(paragraph).filter(Boolean));
    if (content) panel.append(content);
    clear(actions);
    for (const button of buttons) {
      actions.append(el('button', {
        type: 'button',
        class: button.primary ? 'primary' : null,
        onclick: button.onClick,
      }, button.label));
    }
    // The button that moved the wizard on is gone with the old screen.
    settleFocus(doc, { heading: title, announcer: doc.getElementById('announcer') });
  }

  const view = {
    el,
    busy,
    /** Draws a screen and answers the value of the button clicked. */
    choose(screen) {
      busy(false);
      return new Promise((resolve) => {
        drawPanel({
          ...screen,
          buttons: screen.buttons.map((b) => ({ ...b, onClick: () => resolve(b.value) })),
        });
      });
    },
  };

  return { busy, drawPanel, view };
}

// What assistive technology hears of a step's status besides its number.
const STEP_STATUS_WORDS = Object.freeze({ ok: ', done', error: ', failed' });

/**
 * The step strip: one item per step with its status, the current one
 * marked. Drawn as bars; each item carries "Step N of 6" for screen readers.
 */
function drawStepList(stepList, machine) {
  clear(stepList);
  const current = machine.current();
  STEPS.forEach((step, index) => {
    const status = machine.status(step);
    stepList.append(el('li', {
      class: `step step-${status}`,
      'data-step': step,
      'aria-current': step === current ? 'step' : null,
    }, el('span', { class: 'sr-only' }, `Step ${index + 1} of ${STEPS.length}${STEP_STATUS_WORDS[status] ?? ''}`)));
  });
}

/**
 * Shows the wizard in `#wizard` and runs it. Options: `machine` (the step
 * machine), `bridge` (the host/bridge namespace), `onFinished()` (called
 * when no required step is left: the dashboard takes over), `showWindow()`
 * (called once after the first draw; leave it out to keep the window as it
 * is), `onRetired()` (the server withdrew this install during pairing),
 * `session` (what the find step remembers for the dashboard).
 */
export function mountWizard({
  machine,
  bridge,
  onFinished = () => {},
  showWindow = null,
  onRetired = null,
  session = createSession(),
  document: doc = globalThis.document,
  sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
}) {
  const section = doc.getElementById('wizard');
  const stepList = doc.getElementById('steps');
  const panel = doc.getElementById('step-panel');
  const actions = doc.getElementById('step-actions');
  let mounted = true;
  let finished = false;
  let running = false;

  const { busy, drawPanel, view } = createWizardPanel(doc, panel, actions);

  function finish() {
    if (finished || !mounted) return;
    finished = true;
    onFinished();
  }

  function renderWizard() {
    if (!mounted) return;
    section.hidden = false;
    const dashboard = doc.getElementById('dashboard');
    if (dashboard) dashboard.hidden = true;
    stepList.hidden = false;
    drawStepList(stepList, machine);

    const step = machine.current();
    const texts = stepTexts(step, wizardProfileLabel(session.wizardProfile()));
    const failed = machine.status(step) === 'error';
    const paragraphs = [{ class: 'muted', text: texts.body }];
    if (failed) paragraphs.push({ class: 'error', text: machine.error(step) });
    let buttons = [];
    if (failed) {
      buttons = [{ label: 'Retry', primary: true, onClick: () => runStep(step) }];
    } else if (step === 'welcome') {
      buttons = [{
        label: texts.button,
        primary: true,
        onClick: () => { machine.succeed('welcome'); renderWizard(); },
      }];
    } else if (texts.button !== null) {
      buttons = [{ label: texts.button, primary: true, onClick: () => runStep(step) }];
    }
    drawPanel({ heading: texts.heading, paragraphs, buttons });
    if (step === DONE && machine.isComplete()) finish();
  }

  async function runFind() {
    const { skipped } = await runFindStep({ bridge, view, session });
    machine.succeed('detect-wow');
    renderWizard();
    if (skipped.length > 0) panel.append(el('p', { class: 'error' }, skippedAccountsText(skipped)));
  }

  async function runLink() {
    const id = session.wizardProfile();
    const label = wizardProfileLabel(id);
    const result = await bridge.runPair((started) => {
      if (!mounted) return;
      showPairCode({
        panel,
        actions,
        label,
        code: String(started.code ?? ''),
        verificationUrl: started.verification_url,
        openUrl: bridge.openUrl,
      });
      busy(false);
    }, { profile: id });
    if (!mounted) return;
    if (result && result.retired === true) {
      busy(false);
      if (onRetired) onRetired();
      return;
    }
    if (!result || result.ok !== true) {
      throw (result && (result.status || result.error)) || PAIRING_FAILED;
    }
    drawPanel({ heading: LINKED_HEADING, paragraphs: [{ class: 'muted', text: LINKED_BODY }] });
    await sleep(LINKED_PAUSE_MS);
    machine.succeed('pair');
    renderWizard();
  }

  async function runInstall() {
    const addonsDir = await resolveAddonsDir({ session, readConfig: bridge.readConfig });
    if (!addonsDir) throw ADDONS_DIR_MISSING;
    await bridge.installAddons({ addonsDir, profile: session.wizardProfile() });
    machine.succeed('install-addons');
    renderWizard();
  }

  async function runAutostart() {
    await bridge.registerAutostart();
    // Capture begins now rather than at the next logon; best-effort. The
    // dashboard that follows gives it time to connect before any alarm (and
    // starts it again after a failure).
    session.noteCaptureStart(Date.now());
    await bridge.startCapture().catch(failingTo('wizard: start capture'));
    machine.succeed('register-autostart');
    renderWizard();
  }

  const work = {
    'detect-wow': runFind,
    pair: runLink,
    'install-addons': runInstall,
    'register-autostart': runAutostart,
  };

  async function runStep(step) {
    const job = work[step];
    if (!job || running || !mounted) return;
    running = true;
    busy(true);
    try {
      await job();
    } catch (error) {
      noteFailure(`wizard: ${step}`, error);
      if (mounted) {
        machine.fail(step, errorText(error));
        renderWizard();
      }
    } finally {
      running = false;
      busy(false);
    }
  }

  renderWizard();
  if (showWindow && !finished) {
    Promise.resolve().then(() => showWindow()).catch(failingTo('wizard: show window'));
  }

  return {
    renderWizard,
    runStep,
    /** Re-enters the wizard at a step (re-running it even when done) and runs it. */
    enterWizardAt(step, opts = {}) {
      mounted = true;
      finished = false;
      machine.goto(step);
      renderWizard();
      if (opts.run !== false) return runStep(step);
      return Promise.resolve();
    },
    unmount() {
      mounted = false;
      busy(false);
      clear(stepList);
      clear(panel);
      clear(actions);
      section.hidden = true;
    },
  };
}
