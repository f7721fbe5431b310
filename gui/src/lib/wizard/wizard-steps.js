// The work behind the wizard's steps, and the rule that runs them: one step
// at a time, the wizard busy while it runs, a failure kept on its step with
// its text and the step drawn again. Find the game, link it (the code, the
// "Linked!" pause), install its add-ons, register the logon start and start
// capture. Pure: the daemon and host calls, the clock and the drawing are
// passed in.

import { ADDONS_DIR_MISSING, PAIRING_FAILED } from './wizard-texts.js';
import { errorText } from '../base/plain-values.js';
import { failingTo, noteFailure } from '../base/report-failure.js';

export const LINKED_PAUSE_MS = 1100;

/**
 * Operations: `machine` (the step machine), `session`; `findAccounts()`
 * (the find step: answers { skipped }), `runPair(onStarted, { profile })`,
 * `resolveAddonsDir()`, `installAddons({ addonsDir, profile })`,
 * `registerAutostart()`, `startCapture()`; `mounted()` (false once the
 * wizard has left the window), `busy(on)`, `render()` (draws the current
 * step), `drawCode(started)` (the pairing code), `drawLinked()`,
 * `drawSkipped(skipped)` (the accounts that could not be prepared),
 * `onRetired()` (or null); `sleep(ms)`, `now()`.
 */
export function createWizardSteps({
  machine,
  session,
  findAccounts,
  runPair,
  resolveAddonsDir,
  installAddons,
  registerAutostart,
  startCapture,
  mounted,
  busy,
  render,
  drawCode,
  drawLinked,
  drawSkipped,
  onRetired = null,
  sleep,
  now = () => Date.now(),
}) {
  let running = false;

  async function find() {
    const { skipped } = await findAccounts();
    machine.succeed('detect-wow');
    render();
    if (skipped.length > 0) drawSkipped(skipped);
  }

  async function link() {
    const result = await runPair((started) => {
      if (!mounted()) return;
      drawCode(started);
      busy(false);
    }, { profile: session.wizardProfile() });
    if (!mounted()) return;
    if (result && result.retired === true) {
      busy(false);
      if (onRetired) onRetired();
      return;
    }
    if (!result || result.ok !== true) {
      throw (result && (result.status || result.error)) || PAIRING_FAILED;
    }
    drawLinked();
    await sleep(LINKED_PAUSE_MS);
    machine.succeed('pair');
    render();
  }

  async function install() {
    const addonsDir = await resolveAddonsDir();
    if (!addonsDir) throw ADDONS_DIR_MISSING;
    await installAddons({ addonsDir, profile: session.wizardProfile() });
    machine.succeed('install-addons');
    render();
  }

  async function autostart() {
    await registerAutostart();
    // Capture begins now rather than at the next logon; best-effort. The
    // dashboard that follows gives it time to connect before any alarm (and
    // starts it again after a failure).
    session.noteCaptureStart(now());
    await startCapture().catch(failingTo('wizard: start capture'));
    machine.succeed('register-autostart');
    render();
  }

  const work = {
    'detect-wow': find,
    pair: link,
    'install-addons': install,
    'register-autostart': autostart,
  };

  /** Runs a step's work unless another runs or the wizard has left; a step without work does nothing. */
  async function runStep(step) {
    const job = work[step];
    if (!job || running || !mounted()) return;
    running = true;
    busy(true);
    try {
      await job();
    } catch (error) {
      noteFailure(`wizard: ${step}`, error);
      if (mounted()) {
        machine.fail(step, errorText(error));
        render();
      }
    } finally {
      running = false;
      busy(false);
    }
  }

  return { runStep };
}
