// Mounts the first-run wizard alone on a blank page of the test server, with
// the document skeleton and style sheet of the real page and the scripted
// daemon answering from a scenario named in the wizard's short terms:
// `detect` and `plan` (root to answer, "" for no root), `stubs` (path to
// answer), `picks` (folders the picker answers in turn, null for cancel),
// `config` (config.json text), `install`, `autostart` and `pair`
// ({ code, url, result }). An answer "fail" makes the daemon run fail.
import { BLANK_PATH } from './static-server.js';
import { answerOf, answersByOption, pairing, scriptedDaemonShell } from './scripted-daemon.js';

/** The scripted daemon's scenario for the wizard's short terms. */
export function wizardScenario({ detect, plan, stubs, install, autostart, pair, ...files } = {}) {
  return {
    ...files,
    strict: true,
    runs: {
      'detect-wow': answersByOption('--root', detect, {}),
      'profile-repair-plan': answersByOption('--root', plan, { ok: false, error: 'no WoW here' }),
      'init-saved-variables': answersByOption('--path', stubs, { ok: true }),
      'install-addons': answerOf(install ?? { installed: ['Quorvane'], removed: [] }),
      'register-autostart': answerOf(autostart ?? { ok: true }),
    },
    events: pair ? { run_pair: pairing(pair) } : {},
  };
}

/** Opens a page with the wizard mounted on a machine built from `completed`. */
export async function openWizard(harness, scenario, { completed = [], clock } = {}) {
  const handle = await harness.openPage({ path: BLANK_PATH, shell: scriptedDaemonShell(wizardScenario(scenario)), clock });
  await handle.page.evaluate(async ({ completed: done }) => {
    const html = await new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('GET', '/index.html');
      request.onload = () => resolve(request.responseText);
      request.onerror = () => reject(new Error('index.html did not load'));
      request.send();
    });
    const parsed = new DOMParser().parseFromString(html, 'text/html');
    document.body.replaceWith(document.importNode(parsed.body, true));
    document.getElementById('startup-status').hidden = true;
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = '/styles.css';
    document.head.append(sheet);

    const bridge = await import('/lib/host/bridge.js');
    const { createMachine } = await import('/lib/wizard/wizard-machine.js');
    const { mountWizard } = await import('/lib/wizard/wizard-screen.js');
    const { createSession } = await import('/lib/model/session.js');
    globalThis.__finished = 0;
    globalThis.__retired = 0;
    globalThis.__machine = createMachine(done);
    globalThis.__session = createSession();
    globalThis.__wizard = mountWizard({
      machine: globalThis.__machine,
      bridge,
      session: globalThis.__session,
      onFinished: () => { globalThis.__finished += 1; },
      onRetired: () => { globalThis.__retired += 1; },
      showWindow: bridge.showWindow,
    });
  }, { completed });
  return handle;
}

/** What the wizard shows: heading, paragraphs, list items, buttons, step strip. */
export function wizardView(page) {
  return page.evaluate(() => ({
    heading: document.querySelector('#step-panel h1')?.textContent ?? null,
    paragraphs: [...document.querySelectorAll('#step-panel p')].map((p) => ({ class: p.className, text: p.textContent })),
    items: [...document.querySelectorAll('#step-panel li')].map((li) => li.textContent),
    buttons: [...document.querySelectorAll('#step-actions button')].map((b) => b.textContent),
    strip: [...document.querySelectorAll('#steps li')].map((li) => li.className),
    current: globalThis.__machine.current(),
  }));
}
