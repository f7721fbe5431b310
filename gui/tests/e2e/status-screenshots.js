// Takes a screenshot of the Status view's main states in the real host, for
// looking at them by eye. Not a test. Run under a virtual display and a
// private session bus, with QZ_BUILD_DIR naming the build:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     node gui/tests/e2e/status-screenshots.js [folder]
//
// Writes PNG files to the folder (default /tmp/qz-status-screens).
import fs from 'node:fs';
import path from 'node:path';

import { screenshotDisplay, startWindowManager } from './support/window-manager.js';
import { waitFor, windowVisible } from './support/host-app.js';
import { press, startInstall, until } from './repair-run.js';

const folder = process.argv[2] || '/tmp/qz-status-screens';
fs.mkdirSync(folder, { recursive: true });

const wm = await startWindowManager();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function capture(options, steps) {
  const run = await startInstall(options);
  try {
    await run.app.trayItem.activate();  // a member's click shows the window
    await waitFor(() => windowVisible(run.app.page), { what: 'the window' });
    await pause(1500);
    await steps(run.app.page, async (name) => {
      await pause(700);
      await screenshotDisplay(path.join(folder, `${name}.png`));
    });
  } finally {
    await run.app.stop();
  }
}

const headlineIs = (page, text, timeoutMs = 30000) => until(page,
  (t) => document.querySelector('.view-status .lead-title')?.textContent === t, text, `"${text}"`, timeoutMs);

try {
  await capture({ anniversary: ['MAINACCOUNT', 'ALTACCOUNT', 'RAIDALT'], configured: ['MAINACCOUNT', 'ALTACCOUNT', 'RAIDALT'] },
    async (page, shot) => {
      await headlineIs(page, "You're all synced up");
      await pause(2500);
      await shot('1-healthy');
    });

  await capture({ knobs: { connected: false } }, async (page, shot) => {
    await until(page, () => document.querySelector('.connect-panel:not([hidden])') !== null, null, 'the connect offer');
    await shot('2-offline');
  });

  await capture({ anniversary: ['MAINACCOUNT', 'ALTACCOUNT'], era: ['ERAACCOUNT'], knobs: { repairRequired: true } },
    async (page, shot) => {
      await headlineIs(page, 'Game folder repair required');
      await shot('3-repair-required');
      await press(page, '.repair-panel', 'Repair all');
      await until(page, () => document.querySelector('.repair-panel h3')?.textContent === 'Ready to repair everything', null, 'the plan');
      await page.evaluate(() => document.querySelector('.repair-details summary').click());
      await shot('3b-repair-confirm');
      await press(page, '.repair-panel', 'Apply repair');
      await until(page, () => document.querySelector('.repair-panel h3')?.textContent === 'One game still needs to be linked'
        || document.querySelector('#step-panel h2') !== null, null, 'the repair applied');
      await shot('3c-repair-link-remaining');
    });

  await capture({ era: ['ERAACCOUNT', 'ERAALT'] }, async (page, shot) => {
    await until(page, () => document.querySelector('.hd-tab[data-profile="classic_era"]') !== null, null, 'the Classic Era tab');
    await page.evaluate(() => document.querySelector('.hd-tab[data-profile="classic_era"]').click());
    await headlineIs(page, 'Classic Era isn’t set up yet');
    await shot('4-classic-era-setup');
    await press(page, '.era-panel', 'Add Classic Era');
    await until(page, () => document.querySelector('.era-panel li') !== null, null, 'the Classic Era accounts');
    await shot('4b-classic-era-confirm');
  });

  // The restart-failed card: the panel's own module, run in the page with a
  // bridge whose stop fails (the real host's stop does not fail on demand).
  await capture({ era: ['ERAACCOUNT'], eraConfigured: true, knobs: { pairDelaySeconds: 1 } }, async (page, shot) => {
    await page.evaluate(async () => {
      const bridge = await import('/lib/bridge.js');
      const { createRepairScreen } = await import('/lib/repair-screen.js');
      const screen = createRepairScreen({
        bridge: { ...bridge, stopCapture: async () => { throw 'failed to stop capture: access is denied (os error 5)'; } },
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
    await shot('5a-classic-era-code');
    await until(page, () => document.querySelectorAll('#step-actions button').length === 2
      && document.querySelector('#step-panel h2')?.textContent === 'Linked! ✓', null, 'the restart-failed card', 30000);
    await shot('5-restart-failed');
  });
} finally {
  await wm.stop();
}
console.log(`screenshots in ${folder}`);
