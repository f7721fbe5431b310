// The first-run wizard on screen: the step strip, the current step's panel
// and buttons (`renderWizard`), wired to the work behind each step
// (wizard-steps, `runStep`). Every side effect goes through the bridge it is
// given.

import { resolveAddonsDir } from '../host/addons-folder.js';
import { el, clear } from '../base/dom.js';
import { settleFocus } from '../base/focus-rule.js';
import { showPairCode } from './pair-code-panel.js';
import { runFindStep } from './wizard-find-step.js';
import { DONE, STEPS } from './wizard-machine.js';
import { createWizardSteps } from './wizard-steps.js';
import { LINKED_BODY, LINKED_HEADING, skippedAccountsText, stepTexts, wizardProfileLabel } from './wizard-texts.js';
import { createSession } from '../model/session.js';
import { failingTo } from '../base/report-failure.js';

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

  const { runStep } = createWizardSteps({
    machine,
    session,
    findAccounts: () => runFindStep({ bridge, view, session }),
    runPair: bridge.runPair,
    resolveAddonsDir: () => resolveAddonsDir({ session, readConfig: bridge.readConfig }),
    installAddons: bridge.installAddons,
    registerAutostart: bridge.registerAutostart,
    startCapture: bridge.startCapture,
    mounted: () => mounted,
    busy,
    render: renderWizard,
    drawCode: (started) => showPairCode({
      panel,
      actions,
      label: wizardProfileLabel(session.wizardProfile()),
      code: String(started.code ?? ''),
      verificationUrl: started.verification_url,
      openUrl: bridge.openUrl,
    }),
    drawLinked: () => drawPanel({ heading: LINKED_HEADING, paragraphs: [{ class: 'muted', text: LINKED_BODY }] }),
    drawSkipped: (skipped) => panel.append(el('p', { class: 'error' }, skippedAccountsText(skipped))),
    onRetired,
    sleep,
  });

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
