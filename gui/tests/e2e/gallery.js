// The style gallery: drives the real host through every screen and state and
// writes one PNG of the window per screen, for judging the look by eye after
// a style change. Not a test. Run under a virtual display and a private
// session bus, with QZ_BUILD_DIR naming the build, and through the
// end-to-end lock since it runs the simulated daemon:
//
//   flock -o /tmp/quorvane-e2e.lock xvfb-run -a -s "-screen 0 1280x1024x24" \
//     dbus-run-session -- node gui/tests/e2e/gallery.js [folder] [only]
//
// Writes PNG files to the folder (default /tmp/qz-gallery), which should lie
// outside the repository. `only`, when given, runs just the sections whose
// name contains it (boot, wizard, wizard-failures, pulse, dashboard, status,
// repair, re-pair, updates, updates-page). The updates section installs a
// release and serves it, as the update tests do, so it runs as root.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

import { startApp, waitFor, windowVisible } from './support/host-app.js';
import { linkedSandbox } from './support/linked-install.js';
import { screenshotDisplay, startWindowManager, windowsOf } from './support/window-manager.js';
import { clickButton, showView, startSettled, toastMatching } from './settled-install.js';
import { click, headingIs, prepareFirstRun, present, walkToLink } from './wizard-run.js';
import { press, startInstall, until } from './repair-run.js';
import { hostUpdates, pageUpdates } from './gallery-updates.js';

const run = promisify(execFile);
const folder = path.resolve(process.argv[2] || '/tmp/qz-gallery');
const only = process.argv[3] || '';
fs.mkdirSync(folder, { recursive: true });
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** One PNG of the host's window (the whole display when it has none mapped). */
async function shoot(app, name) {
  await pause(700);
  const file = path.join(folder, `${name}.png`);
  const windows = (await windowsOf(app.host.child.pid)).filter((w) => w.title === 'Quorvane Zevovevor');
  if (windows.length > 0) await run('import', ['-window', windows[0].id, file]);
  else await screenshotDisplay(file);
  console.log(name);
}

/** Starts the host, shows its window as a member's tray click does, runs `steps`, stops it. */
async function session(start, steps, { showByTray = true } = {}) {
  const started = await start();
  const app = started.app ?? started;
  try {
    if (showByTray && !(await windowVisible(app.page))) await app.trayItem.activate();
    await waitFor(() => windowVisible(app.page), { what: 'the window to be shown', timeoutMs: 30000 });
    await pause(1500);
    await steps(app.page, (name) => shoot(app, name), started);
  } finally {
    await app.stop();
  }
}

/** A first run whose sim.json is changed by `knobs` before the host starts. */
function firstRun(options, knobs = {}) {
  return async () => {
    const prepared = prepareFirstRun(options);
    const file = path.join(prepared.sandbox.dataFolder, 'sim.json');
    const sim = { ...JSON.parse(fs.readFileSync(file, 'utf8')), ...knobs };
    fs.writeFileSync(file, JSON.stringify(sim));
    return { ...prepared, app: await startApp({ sandbox: prepared.sandbox, env: prepared.env }) };
  };
}

/** A linked install of one account, for the boot screens. */
function linked(knobs) {
  return () => {
    const sandbox = linkedSandbox('qz-gallery-', { heartbeatSeconds: 1, ...knobs });
    return startApp({ sandbox });
  };
}

const headlineIs = (page, text, timeoutMs = 30000) => until(page,
  (t) => document.querySelector('.view-status .lead-title')?.textContent === t, text, `"${text}"`, timeoutMs);

const sections = {
  async boot() {
    // The start-up card while the retirement check hangs; the waiting card
    // when the server cannot be asked; the retirement screen.
    await session(linked({ faults: { 'retirement-status': 'hang' } }), (page, shot) => shot('boot-1-startup'));
    await session(linked({ retirement: 'offline' }), async (page, shot) => {
      await until(page, () => !document.getElementById('startup-status').hidden, null, 'the waiting card');
      await shot('boot-2-waiting');
    });
    await session(linked({ retirement: 'retired' }), async (page, shot) => {
      await until(page, () => !document.getElementById('retirement').hidden, null, 'the retirement screen');
      await shot('boot-3-retirement');
      await page.keyboard.press('Tab');
      await shot('boot-3b-retirement-focus');
    }, { showByTray: false });
  },

  async wizard() {
    await session(firstRun({ pairing: 'approve', pairDelaySeconds: 5 }), async (page, shot) => {
      await walkToLink(page, (name) => shot(`wizard-${name}`));
      if (await page.evaluate(() => document.querySelectorAll('#step-panel p.error').length)) await shot('wizard-4b-link-with-skipped');
      await click(page, 'Link Anniversary (TBC)');
      await present(page, '.code-chip');
      await shot('wizard-5-code');
      await page.evaluate(() => document.querySelector('.code-chip').click());
      await shot('wizard-5b-code-copied');
      await headingIs(page, 'Linked! ✓');
      await shot('wizard-6-linked');
      await headingIs(page, 'Install the addons');
      await shot('wizard-7-install');
      await click(page, 'Install');
      await headingIs(page, 'Run at startup');
      await shot('wizard-8-autostart');
      await click(page, 'Enable autostart');
      await until(page, () => document.querySelector('#step-panel h1')?.textContent === "You're all set"
        || !document.getElementById('dashboard').hidden, null, 'the last step');
      if (await page.evaluate(() => document.getElementById('dashboard').hidden)) await shot('wizard-9-done');
      await until(page, () => !document.getElementById('dashboard').hidden, null, 'the dashboard', 60000);
      await shot('wizard-10-dashboard');
    }, { showByTray: false });
  },

  async 'wizard-failures'() {
    // (A failed scan counts as finding nothing and opens the system's
    // folder picker, a window of its own: the browser tests cover that path.)
    await session(firstRun({ pairing: 'refuse', pairDelaySeconds: 1 }), async (page, shot) => {
      await walkToLink(page);
      await click(page, 'Link Anniversary (TBC)');
      await present(page, '#step-panel p.error');
      await shot('wizard-fail-2-link-refused');
    }, { showByTray: false });
    await session(firstRun({ pairDelaySeconds: 1 }, { faults: { 'install-addons': 'fail' }, failMessage: 'access denied writing Interface/AddOns' }),
      async (page, shot) => {
        await walkToLink(page);
        await click(page, 'Link Anniversary (TBC)');
        await headingIs(page, 'Install the addons');
        await click(page, 'Install');
        await present(page, '#step-panel .error');
        await shot('wizard-fail-3-install');
      }, { showByTray: false });
    await session(firstRun({ pairDelaySeconds: 1 }, { faults: { 'register-autostart': 'fail' }, failMessage: 'the autostart folder is read-only' }),
      async (page, shot) => {
        await walkToLink(page);
        await click(page, 'Link Anniversary (TBC)');
        await headingIs(page, 'Install the addons');
        await click(page, 'Install');
        await headingIs(page, 'Run at startup');
        await click(page, 'Enable autostart');
        await present(page, '#step-panel .error');
        await shot('wizard-fail-4-autostart');
      }, { showByTray: false });
  },

  async pulse() {
    // The healthy dot's ring every 100 ms through one 2.6 s cycle, as drawn
    // now (held steps, ten a second; top row) and as the same ring eased at
    // the full frame rate draws it (bottom row), paused at each moment in
    // the real host and cut out around the headline's dot, four times up.
    await session(() => startSettled(), async (page, shot, settled) => {
      await showView(page, 'status', '.view-status .lead-dot.tone-ok');
      const [win] = (await windowsOf(settled.app.host.child.pid)).filter((w) => w.title === 'Quorvane Zevovevor');
      const box = await page.evaluate(() => {
        const r = document.querySelector('.view-status .lead-dot').getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2 - 14), y: Math.round(r.top + r.height / 2 - 14) };
      });
      const EASED = '.lead-dot.tone-ok::after { animation: pulse-eased 2.6s ease-out infinite !important; }'
        + '@keyframes pulse-eased { from { transform: scale(0.5); opacity: 1; } to { transform: scale(1); opacity: 0; } }';
      const rows = [];
      for (const [name, css] of [['stepped', ''], ['eased', EASED]]) {
        await page.evaluate((text) => {
          let el = document.getElementById('gallery-pulse');
          if (!el) { el = document.createElement('style'); el.id = 'gallery-pulse'; document.head.append(el); }
          el.textContent = text;
        }, css);
        const frames = [];
        for (let ms = 0; ms < 2600; ms += 100) {
          await page.evaluate((t) => {
            for (const a of document.getAnimations()) { a.pause(); a.currentTime = t; }
          }, ms);
          await pause(60);
          const file = path.join(folder, `.pulse-${name}-${ms}.png`);
          await run('import', ['-window', win.id, '-crop', `28x28+${box.x}+${box.y}`, '+repage', file]);
          frames.push(file);
        }
        rows.push(frames);
      }
      const out = path.join(folder, 'pulse-strip-100ms.png');
      await run('convert', [...rows.flatMap((frames) => ['(', ...frames, '+append', ')']), '-append',
        '-filter', 'point', '-resize', '400%', out]);
      for (const file of rows.flat()) fs.rmSync(file, { force: true });
      console.log('pulse-strip-100ms');
    });
  },

  async dashboard() {
    // Every view, the keyboard focus ring, both toasts, the narrow rail.
    await session(() => startSettled(), async (page, shot, settled) => {
      for (const [route, selector] of [
        ['status', '.view-status'],
        ['modules', '.mod-row'],
        ['settings', '.view-settings .sec.danger'],
        ['about', '.view-about'],
        ['updates', '.view-updates'],
      ]) {
        await showView(page, route, selector);
        await shot(`dash-${route}`);
      }
      await showView(page, 'modules', '.mod-row[data-id="world_buffs"]');
      await page.evaluate(() => document.querySelector('.mod-row[data-id="world_buffs"] .switch input').click());
      await until(page, () => document.querySelector('.mod-reconcile')?.textContent.startsWith('Installed World Buffs'), null, 'the install outcome');
      await page.evaluate(() => document.querySelector('.mod-row[data-id="crafting"] .mod-name').click());
      await shot('dash-modules-detail');
      // The focus ring on a locked row's name, reached by keyboard.
      await page.evaluate(() => document.activeElement?.blur());
      for (let tries = 0; tries < 40; tries += 1) {
        await page.keyboard.press('Tab');
        if (await page.evaluate(() => document.activeElement?.matches('.mod-row.locked .mod-name'))) break;
      }
      await shot('dash-modules-locked-focus');
      await showView(page, 'settings', '.view-settings .sec.danger');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      await shot('dash-focus-ring');
      await page.evaluate(() => document.querySelector('.adv-toggle').click());
      // The member has scrolled until "Uninstall…" just shows at the foot:
      // the confirmation opens in view.
      await page.evaluate(() => {
        const pane = document.querySelector('.pane-body');
        const start = [...document.querySelectorAll('.sec.danger button')].find((b) => b.textContent === 'Uninstall…');
        pane.scrollTop += start.getBoundingClientRect().top - (pane.getBoundingClientRect().bottom - 8);
      });
      await clickButton(page, 'Uninstall…');
      await shot('dash-settings-advanced-uninstall');
      await page.evaluate(() => { document.querySelector('.pane-body').scrollTop = 0; });
      await clickButton(page, 'To Desktop');
      await toastMatching(page, /./);
      await shot('dash-toast-ok');
      await until(page, () => document.querySelector('.toast').hidden, null, 'the toast to go', 15000);
      fs.rmSync(settled.paths.desktop, { recursive: true, force: true });
      fs.writeFileSync(settled.paths.desktop, 'not a folder');
      await clickButton(page, 'To Desktop');
      await toastMatching(page, /./);
      await shot('dash-toast-err');
      // Below 560 px the rail shows icons only.
      const [win] = (await windowsOf(settled.app.host.child.pid)).filter((w) => w.title === 'Quorvane Zevovevor');
      await run('wmctrl', ['-i', '-r', win.id, '-e', '0,-1,-1,540,620']).catch(() => {});
      await page.evaluate(() => { location.hash = '#/status'; });
      await until(page, () => document.querySelector('.view-status') !== null, null, 'the Status view');
      await pause(600);
      const narrow = await page.evaluate(() => innerWidth);
      if (narrow < 560) await shot('dash-narrow-rail');
    });
    // The uninstall of a copy that was not installed ends on its last screen.
    await session(() => startSettled(), async (page, shot) => {
      await showView(page, 'settings', '.view-settings .sec.danger');
      await clickButton(page, 'Uninstall…');
      await clickButton(page, 'Confirm uninstall');
      await until(page, () => !document.getElementById('removed').hidden, null, 'the removed screen');
      await shot('dash-removed');
    });
  },

  async status() {
    await session(() => startInstall({ anniversary: ['MAINACCOUNT', 'ALTACCOUNT', 'RAIDALT'], configured: ['MAINACCOUNT', 'ALTACCOUNT', 'RAIDALT'] }),
      async (page, shot) => {
        await headlineIs(page, "You're all synced up");
        await pause(2500);
        await shot('status-1-healthy');
      });
    await session(() => startInstall({ anniversary: ['MAINACCOUNT', 'ALTACCOUNT'], configured: ['MAINACCOUNT', 'ALTACCOUNT'],
      knobs: { accountErrors: { MAINACCOUNT: 'Server said 401: the key was revoked' }, degradedModules: ['crafting'] } }),
    async (page, shot) => {
      await until(page, () => document.querySelector('.error-panel:not([hidden])') !== null, null, 'the error panel');
      await pause(1500);
      await shot('status-2-error');
    });
    await session(() => startInstall({ knobs: { staleSeconds: 1800 } }), async (page, shot) => {
      await pause(3000);
      await shot('status-3-stale');
    });
    await session(() => startInstall({ knobs: { connected: false } }), async (page, shot) => {
      await until(page, () => document.querySelector('.connect-panel:not([hidden])') !== null, null, 'the connect offer');
      await shot('status-4-connect');
    });
    await session(() => startInstall({ knobs: { neverConnects: ['anniversary'] } }), async (page, shot) => {
      await pause(3000);
      await shot('status-5-never-connects');
    });
    await session(() => startInstall({ era: ['ERAACCOUNT', 'ERAALT'] }), async (page, shot) => {
      await until(page, () => document.querySelector('.hd-tab[data-profile="classic_era"]') !== null, null, 'the Classic Era tab');
      await page.evaluate(() => document.querySelector('.hd-tab[data-profile="classic_era"]').click());
      await headlineIs(page, 'Classic Era isn’t set up yet');
      await shot('status-6-classic-era-setup');
      await press(page, '.era-panel', 'Add Classic Era');
      await until(page, () => document.querySelector('.era-panel li') !== null, null, 'the Classic Era accounts');
      await shot('status-6b-classic-era-confirm');
      await press(page, '.era-panel', "We'll watch all 2 accounts");
      await until(page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="link"]') !== null, null, 'the link offer');
      await pause(1500);
      await shot('status-6c-classic-era-saved');
      await press(page, '.connect-panel', 'Link Classic Era');
      await until(page, () => document.querySelector('.code-chip') !== null, null, 'the code panel');
      await until(page, () => !document.getElementById('dashboard').hidden && document.querySelector('.view-status') !== null,
        null, 'the dashboard again', 40000);
      await pause(2500);
      await shot('status-6d-classic-era-linked');
    });
  },

  async repair() {
    await session(() => startInstall({ anniversary: ['MAINACCOUNT', 'ALTACCOUNT'], era: ['ERAACCOUNT'], knobs: { repairRequired: 'until-repaired', repairUnlinks: ['classic_era'] } }),
      async (page, shot) => {
        await headlineIs(page, 'Game folder repair required');
        await shot('repair-1-required');
        await press(page, '.repair-panel', 'Repair all');
        await until(page, () => document.querySelector('.repair-panel h3')?.textContent === 'Ready to repair everything', null, 'the plan');
        await shot('repair-2-plan');
        await page.evaluate(() => document.querySelector('.repair-details summary').click());
        await shot('repair-3-plan-details');
        await press(page, '.repair-panel', 'Apply repair');
        await until(page, () => !/Ready to repair/.test(document.querySelector('.repair-panel h3')?.textContent ?? '')
          || document.querySelector('#step-panel h1') !== null, null, 'the repair applied');
        await shot('repair-4-applied');
        await pause(4000);
        await shot('repair-5-after');
      });
  },

  async 're-pair'() {
    await session(() => startInstall({ knobs: { connected: false, pairDelaySeconds: 5 } }), async (page, shot) => {
      await until(page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="repair-link"]') !== null,
        null, 'the Re-pair button');
      await press(page, '.connect-panel', 'Re-pair Anniversary (TBC)');
      await until(page, () => document.querySelector('.code-chip') !== null, null, 'the code panel');
      await shot('repair-link-1-code');
      await until(page, () => document.querySelector('#step-panel h1')?.textContent === 'Linked! ✓', null, '"Linked! ✓"');
      await shot('repair-link-2-linked');
    });
    // Back on the dashboard after the link, capture still connecting: calm.
    await session(() => startInstall({ knobs: { neverConnects: ['anniversary'], pairDelaySeconds: 1 } }), async (page, shot) => {
      await until(page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="repair-link"]') !== null,
        null, 'the Re-pair button');
      await press(page, '.connect-panel', 'Re-pair Anniversary (TBC)');
      await until(page, () => document.querySelector('#step-panel h1')?.textContent === 'Linked! ✓', null, '"Linked! ✓"');
      await until(page, () => !document.getElementById('dashboard').hidden && document.querySelector('.view-status .lead-title')
        ?.textContent === 'Starting up…', null, 'the dashboard again');
      await shot('repair-link-2b-back-starting');
    });
    await session(() => startInstall({ knobs: { connected: false } }), async (page, shot, started) => {
      fs.rmSync(path.join(started.paths.wowRoot, '_anniversary_'), { recursive: true, force: true });
      await until(page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="repair-link"]') !== null,
        null, 'the Re-pair button');
      await press(page, '.connect-panel', 'Re-pair Anniversary (TBC)');
      await until(page, () => document.querySelector('#step-panel p.error') !== null, null, 'the confirmation');
      await shot('repair-link-3-wrong-game');
    });
    await session(() => startInstall({ knobs: { connected: false, pairing: 'refuse', pairDelaySeconds: 2 } }), async (page, shot) => {
      await until(page, () => document.querySelector('.connect-panel:not([hidden]) [data-action="repair-link"]') !== null,
        null, 'the Re-pair button');
      await press(page, '.connect-panel', 'Re-pair Anniversary (TBC)');
      await until(page, () => document.querySelector('#step-panel p.error') !== null, null, 'the refusal');
      await shot('repair-link-4-refused');
    });
    // The restart-failed card: the panel's own module, run in the page with
    // a bridge whose stop fails (the real host's stop does not fail on demand).
    // That needs the page's modules compiled in one by one, as a build
    // configured with -DQZ_PAGE_BUNDLE=OFF has them; the bundled page has
    // none to import, and these two shots are left out.
    await session(() => startInstall({ era: ['ERAACCOUNT'], eraConfigured: true, knobs: { pairDelaySeconds: 1 } }), async (page, shot) => {
      const modular = await page.evaluate(() => import('/lib/host/bridge.js').then(() => true, () => false));
      if (!modular) {
        console.log('repair-link-5/6 left out: the page is bundled (configure with -DQZ_PAGE_BUNDLE=OFF for them)');
        return;
      }
      await page.evaluate(async () => {
        const bridge = await import('/lib/host/bridge.js');
        const { createRepairScreen } = await import('/lib/flows/re-pair/repair-screen.js');
        const { createSession } = await import('/lib/model/session.js');
        const screen = createRepairScreen({
          bridge: { ...bridge, stopCapture: async () => { throw 'failed to stop capture: access is denied (os error 5)'; } },
          session: createSession(),
          takeWindow: () => {
            document.getElementById('dashboard').hidden = true;
            document.getElementById('wizard').hidden = false;
          },
          showDashboard: () => {},
          onRetired: () => {},
          reEnter: () => {},
        });
        void screen.run({ minimal: true, profile: 'classic_era' });
      });
      await until(page, () => document.querySelector('.code-chip') !== null, null, 'the code panel');
      await shot('repair-link-5-classic-era-code');
      await until(page, () => document.querySelectorAll('#step-actions button').length === 2
        && document.querySelector('#step-panel h1')?.textContent === 'Linked! ✓', null, 'the restart-failed card', 30000);
      await shot('repair-link-6-restart-failed');
    });
  },

  updates: () => hostUpdates(folder, shoot),

  'updates-page': () => pageUpdates(folder),
};

const wm = await startWindowManager();
try {
  for (const [name, section] of Object.entries(sections)) {
    if (only && !name.includes(only)) continue;
    try {
      await section();
    } catch (err) {
      console.error(`${name}: ${err.stack || err}`);
      process.exitCode = 1;
    }
  }
} finally {
  await wm.stop();
}
console.log(`gallery in ${folder}`);
