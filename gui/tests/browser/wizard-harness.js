// Mounts the first-run wizard alone on a blank page of the test server, with
// the document skeleton and style sheet of the real page and the fake shell
// answering from a scenario: `detect` and `plan` (root to answer, "" for no
// root), `stubs` (path to answer), `picks` (folders the picker answers in
// turn, null for cancel), `config` (config.json text), `install`,
// `autostart` and `pair` ({ code, url, result }). An answer "fail" makes the
// daemon run fail.
import { BLANK_PATH } from './support/static-server.js';

export const WIZARD_SHELL = `{
  handlers: {
    run_daemon: ({ args }) => {
      const s = globalThis.__scenario;
      const option = (name) => { const i = args.indexOf(name); return i < 0 ? '' : args[i + 1]; };
      const answer = (value) => {
        if (value === 'fail') throw 'daemon exited with status 1: simulated failure';
        return typeof value === 'string' ? value : JSON.stringify(value);
      };
      switch (args[0]) {
        case 'detect-wow': return answer((s.detect || {})[option('--root')] || {});
        case 'profile-repair-plan': return answer((s.plan || {})[option('--root')] || { ok: false, error: 'no WoW here' });
        case 'init-saved-variables': {
          const stubs = s.stubs || {};
          return answer(Object.prototype.hasOwnProperty.call(stubs, option('--path')) ? stubs[option('--path')] : { ok: true });
        }
        case 'install-addons': return answer(s.install || { installed: ['Quorvane'], removed: [] });
        case 'register-autostart': return answer(s.autostart || { ok: true });
        default: throw 'unexpected daemon run: ' + args.join(' ');
      }
    },
    read_config: () => globalThis.__scenario.config,
    write_config: ({ json }) => { globalThis.__scenario.config = json; return null; },
    pick_folder: () => {
      const picks = globalThis.__scenario.picks || [];
      return picks.length > 0 ? picks.shift() : null;
    },
    run_pair: (args, fake) => {
      const pair = globalThis.__scenario.pair;
      if (pair) {
        setTimeout(() => {
          fake.emit('pair://line', JSON.stringify({ event: 'pairing_started', code: pair.code, verification_url: pair.url }));
          if (pair.result) {
            setTimeout(() => {
              fake.emit('pair://line', JSON.stringify(pair.result));
              fake.emit('pair://done', null);
            }, 0);
          }
        }, 0);
      }
      return null;
    },
    open_url: () => null,
    start_capture: () => null,
    show_window: () => null,
  },
}`;

/** Opens a page with the wizard mounted on a machine built from `completed`. */
export async function openWizard(harness, scenario, { completed = [], clock } = {}) {
  const handle = await harness.openPage({ path: BLANK_PATH, shell: WIZARD_SHELL, clock });
  await handle.page.evaluate(async ({ scenario: data, completed: done }) => {
    globalThis.__scenario = data;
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
  }, { scenario, completed });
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

export function scenarioConfig(page) {
  return page.evaluate(() => globalThis.__scenario.config);
}
