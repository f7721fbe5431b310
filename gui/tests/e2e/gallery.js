// The style gallery: drives the real host through its screens and writes
// one PNG of the whole display per screen and state, for judging the look
// by eye after a style change. Not a test. Run under a virtual display and
// a private session bus, with QZ_BUILD_DIR naming the build, and through the
// end-to-end lock since it runs the simulated daemon:
//
//   flock /tmp/quorvane-e2e.lock xvfb-run -a -s "-screen 0 1280x1024x24" \
//     dbus-run-session -- node gui/tests/e2e/gallery.js [folder]
//
// Writes PNG files to the folder (default /tmp/qz-gallery), which should
// lie outside the repository.
import fs from 'node:fs';
import path from 'node:path';

import { waitFor, windowVisible } from './support/host-app.js';
import { screenshotDisplay, startWindowManager } from './support/window-manager.js';
import { showView, startSettled } from './settled-install.js';
import { click, headingIs, present, startFirstRun, walkToLink } from './wizard-run.js';

const folder = path.resolve(process.argv[2] || '/tmp/qz-gallery');
fs.mkdirSync(folder, { recursive: true });
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const shot = async (name) => {
  await pause(700);
  await screenshotDisplay(path.join(folder, `${name}.png`));
};

const wm = await startWindowManager();
try {
  // The first-run wizard, step by step, then the dashboard it leaves.
  const run = await startFirstRun({ pairing: 'approve', pairDelaySeconds: 4 });
  try {
    const { page } = run.app;
    await waitFor(() => windowVisible(page), { what: 'the window to be shown' });
    await pause(1500);
    await walkToLink(page, (name) => shot(`wizard-${name}`));
    await click(page, 'Link Anniversary (TBC)');
    await present(page, '.code-chip');
    await shot('wizard-pairing-code');
    await headingIs(page, 'Install the addons');
    await shot('wizard-install');
    await click(page, 'Install');
    await headingIs(page, 'Run at startup');
    await shot('wizard-autostart');
  } finally {
    await run.app.stop();
  }

  // A settled install: every view, the keyboard focus ring, the toast.
  const settled = await startSettled();
  try {
    const { page } = settled.app;
    await settled.app.trayItem.activate();
    await waitFor(() => windowVisible(page), { what: 'the window to be shown' });
    await pause(1500);
    for (const [route, selector] of [
      ['status', '.view-status'],
      ['modules', '.mod-row'],
      ['settings', '.view-settings .sec.danger'],
      ['about', '.view-about'],
      ['updates', '.view-updates'],
    ]) {
      await showView(page, route, selector);
      await shot(`dashboard-${route}`);
    }
    await showView(page, 'settings', '.view-settings .sec.danger');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await shot('dashboard-focus-ring');
    await page.evaluate(() => document.querySelector('.pane-body').scrollTo(0, 10000));
    await shot('dashboard-settings-end');
  } finally {
    await settled.app.stop();
  }
} finally {
  await wm.stop();
}
console.log(`gallery in ${folder}`);
