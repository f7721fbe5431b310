// The minimal re-pair on screen: the single pair panel drawn into the
// wizard's panel and action row with the step list hidden, in front of the
// pairing run; the wrong-game confirmation before it; the error panel and
// the restart-failed card after it. Nothing is reinstalled here and no
// autostart is registered: success goes straight back to the dashboard.

import { clear, el } from '../../base/dom.js';
import { settleFocus } from '../../base/focus-rule.js';
import { showPairCode } from '../../wizard/pair-code-panel.js';
import { needsWrongTabConfirm } from '../../model/pairing-guard.js';
import { errorText, isObject } from '../../base/plain-values.js';
import { ANNIVERSARY, profileLabel, profileOrDefault } from '../../model/profiles.js';
import { restartCaptureViaStopStart, runMinimalRepair } from './repair-flow.js';
import { BUTTONS, introText, linkHeading, restartFailedText, wrongGameText } from './repair-texts.js';
import { LINKED_BODY, LINKED_HEADING } from '../../wizard/wizard-texts.js';
import { LINKED_PAUSE_MS } from '../../wizard/wizard-steps.js';
import { failingTo } from '../../base/report-failure.js';

/**
 * Builds the screen. Operations: `bridge` (the host/bridge namespace),
 * `takeWindow()` (unmounts the dashboard and shows the wizard section),
 * `showDashboard()`, `onRetired()`, `reEnter(step, opts)` (the way back in,
 * for "Try again"), `session` (told when a link starts capture, so the
 * dashboard gives it time to connect). Returns { run(opts) }.
 */
export function createRepairScreen({
  bridge,
  session,
  takeWindow,
  showDashboard,
  onRetired,
  reEnter,
  document: doc = globalThis.document,
  sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
}) {
  const stepList = doc.getElementById('steps');
  const panel = doc.getElementById('step-panel');
  const actions = doc.getElementById('step-actions');
  let current = 0; // the run whose panels are on screen; a newer run or a Cancel ends it

  function busy(on) {
    doc.documentElement.classList.toggle('busy', on);
    for (const button of actions.querySelectorAll('button')) button.disabled = on;
  }

  function draw(heading, paragraphs, buttons = []) {
    busy(false);
    stepList.hidden = true;
    const title = el('h1', {}, heading);
    clear(panel).append(title, ...paragraphs.map(([cls, text]) => el('p', { class: cls }, text)));
    clear(actions).append(...buttons.map((b) => el('button', {
      type: 'button', class: b.primary ? 'primary' : null, onclick: b.onClick,
    }, b.label)));
    settleFocus(doc, { heading: title, announcer: doc.getElementById('announcer') });
  }

  function choose(heading, paragraphs, buttons) {
    return new Promise((resolve) => {
      draw(heading, paragraphs, buttons.map((b) => ({ ...b, onClick: () => resolve(b.value) })));
    });
  }

  async function detect() {
    // A failed run counts as no install: the member confirms.
    return bridge.detectWow().catch(failingTo('re-pair: detect', null));
  }

  /** The minimal re-pair for `opts.profile`; `opts.run === false` waits for the member's click first. */
  async function run(opts = {}) {
    current += 1;
    const id = current;
    const onScreen = () => id === current;
    const profile = profileOrDefault(opts.profile);
    const label = profileLabel(profile);
    const heading = linkHeading(label);
    const cancel = () => {
      if (onScreen()) current += 1; // a pairing already running goes on unseen
      showDashboard();
    };

    takeWindow();
    draw(heading, [['muted', introText(profile)]]);
    if (needsWrongTabConfirm(await detect(), profile)) {
      if (!onScreen()) return;
      const go = await choose(heading, [['error', wrongGameText(label)]],
        [{ label: BUTTONS.linkAnyway, primary: true, value: true }, { label: BUTTONS.cancel, value: false }]);
      if (!go || !onScreen()) {
        if (onScreen()) cancel();
        return;
      }
    } else if (opts.run === false) {
      // A background re-check found the link gone: nothing opens behind the
      // member's game until they click.
      const go = await choose(heading, [['muted', introText(profile)]],
        [{ label: heading, primary: true, value: true }, { label: BUTTONS.cancel, value: false }]);
      if (!go || !onScreen()) {
        if (onScreen()) cancel();
        return;
      }
    }
    if (!onScreen()) return;

    // Capture started by the link: the dashboard gives it time to connect.
    const startCapture = () => {
      session.noteCaptureStart(Date.now());
      return bridge.startCapture();
    };
    const restart = () => restartCaptureViaStopStart({ stopCapture: bridge.stopCapture, startCapture });

    function restartFailedCard(text) {
      if (!onScreen()) {
        // The member left with Cancel; a failed restart is never silent.
        current += 1;
        takeWindow();
      }
      const retry = async () => {
        busy(true);
        const again = await restart();
        busy(false);
        if (again.ok === true) showDashboard();
        else restartFailedCard(again.error || text);
      };
      draw(LINKED_HEADING, [['muted', restartFailedText(label)], ['error', text]], [
        { label: BUTTONS.restartNow, primary: true, onClick: () => void retry() },
        { label: BUTTONS.continueWithout, onClick: showDashboard },
      ]);
    }

    await runMinimalRepair({
      drawPairPanel: () => draw(heading, [['muted', introText(profile)]], [{ label: BUTTONS.cancel, onClick: cancel }]),
      pair: async () => {
        const result = await bridge.runPair((started) => {
          if (!onScreen()) return;
          showPairCode({
            panel, actions, label,
            code: String(started.code ?? ''),
            verificationUrl: started.verification_url,
            openUrl: bridge.openUrl,
          });
          actions.append(el('button', { type: 'button', onclick: cancel }, BUTTONS.cancel));
        }, { profile: profile === ANNIVERSARY ? null : profile });
        if (isObject(result) && result.retired === true) {
          current += 1;
          onRetired();
        }
        return result;
      },
      showSuccess: async () => {
        if (!onScreen()) return;
        draw(LINKED_HEADING, [['muted', LINKED_BODY]]);
        await sleep(LINKED_PAUSE_MS);
      },
      ...(profile === ANNIVERSARY ? { nudgeCapture: startCapture } : { restartCapture: restart }),
      goHome: () => {
        if (onScreen()) current += 1;
        showDashboard();
      },
      onPairFailed: (text) => {
        if (!onScreen()) return;
        draw(heading, [['error', text]], [
          { label: BUTTONS.tryAgain, primary: true, onClick: () => {
            const again = { ...opts };
            delete again.run; // the member is here now
            Promise.resolve(reEnter('pair', again)).catch(failingTo('re-pair: try again'));
          } },
          { label: BUTTONS.cancel, onClick: cancel },
        ]);
      },
      onRestartFailed: (text) => restartFailedCard(errorText(text)),
    });
  }

  return { run };
}
