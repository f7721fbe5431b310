// Takes screenshots of the Modules, Settings and About views in the real
// host, for looking at them by eye. Not a test. Run under a virtual display
// and a private session bus, with QZ_BUILD_DIR naming the build:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     node gui/tests/e2e/views-screenshots.js [folder]
//
// Writes PNG files to the folder (default /tmp/qz-view-screens).
import fs from 'node:fs';
import path from 'node:path';

import { waitFor, windowVisible } from './support/host-app.js';
import { screenshotDisplay, startWindowManager } from './support/window-manager.js';
import { clickButton, showView, startSettled } from './settled-install.js';

const folder = process.argv[2] || '/tmp/qz-view-screens';
fs.mkdirSync(folder, { recursive: true });

const wm = await startWindowManager();
const shot = async (name) => {
  await new Promise((resolve) => setTimeout(resolve, 700));
  await screenshotDisplay(path.join(folder, `${name}.png`));
};

const s = await startSettled();
try {
  const { page } = s.app;
  await s.app.trayItem.activate();
  await waitFor(() => windowVisible(page), { what: 'the window to be shown' });
  await new Promise((resolve) => setTimeout(resolve, 1500));

  await showView(page, 'modules', '.mod-row[data-id="world_buffs"]');
  await page.evaluate(() => document.querySelector('.mod-row[data-id="world_buffs"] .switch input').click());
  await waitFor(() => page.evaluate(() => document.querySelector('.mod-reconcile').textContent.includes('CurseForge')),
    { what: 'the install outcome' });
  await page.evaluate(() => document.querySelector('.mod-row[data-id="crafting"] .mod-name').click());
  await shot('1-modules');

  await showView(page, 'settings', '.view-settings .sec.danger');
  await shot('2-settings');
  await page.evaluate(() => document.querySelector('.adv-toggle').click());
  await clickButton(page, 'Uninstall…');
  await page.evaluate(() => { document.querySelector('.pane-body').scrollTop = 10000; });
  await shot('3-settings-advanced-and-uninstall');

  await showView(page, 'about', '.view-about');
  await waitFor(() => page.evaluate(() => document.querySelector('.about-version').textContent !== 'version —'), { what: 'the version' });
  await shot('4-about');
} finally {
  await s.app.stop();
  await wm.stop();
}
console.log(`screenshots in ${folder}`);
