// Takes a screenshot of every wizard screen in the real host, for looking
// at the wizard's look by eye. Not a test. Run under a virtual display and a
// private session bus, with QZ_BUILD_DIR naming the build:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     node gui/tests/e2e/wizard-screenshots.js [folder]
//
// Writes PNG files to the folder (default /tmp/qz-wizard-screens).
import fs from 'node:fs';
import path from 'node:path';

import { screenshotDisplay, startWindowManager } from './support/window-manager.js';
import { windowVisible } from './support/host-app.js';
import { click, headingIs, present, startFirstRun, waitFor, walkToLink } from './wizard-run.js';

const folder = process.argv[2] || '/tmp/qz-wizard-screens';
fs.mkdirSync(folder, { recursive: true });

const wm = await startWindowManager();
const shot = (name) => screenshotDisplay(path.join(folder, `${name}.png`));
const settle = () => new Promise((resolve) => setTimeout(resolve, 400));

async function capture(options, steps) {
  const run = await startFirstRun(options);
  try {
    // The window paints a moment after it is mapped.
    await waitFor(() => windowVisible(run.app.page), { what: 'the window to be shown' });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await steps(run.app.page, async (name) => { await settle(); await shot(name); });
  } finally {
    await run.app.stop();  // it ends the supervisor the wizard started too
  }
}

try {
  await capture({ pairing: 'approve', pairDelaySeconds: 4 }, async (page, onScreen) => {
    await walkToLink(page, onScreen);
    const skipped = await page.evaluate(() => document.querySelectorAll('#step-panel p.error').length);
    if (skipped) await onScreen('4b-link-with-skipped');
    await click(page, 'Link Anniversary (TBC)');
    await present(page, '.code-chip');
    await onScreen('5-code');
    await page.evaluate(() => document.querySelector('.code-chip').click());
    await onScreen('5b-code-copied');
    await headingIs(page, 'Linked! ✓');
    await onScreen('6-linked');
    await headingIs(page, 'Install the addons');
    await onScreen('7-install');
    await click(page, 'Install');
    await headingIs(page, 'Run at startup');
    await onScreen('8-autostart');
    await click(page, 'Enable autostart');
    await page.waitForFunction(() => !document.getElementById('dashboard').hidden);
    await onScreen('9-dashboard');
  });
  await capture({ pairing: 'refuse', pairDelaySeconds: 1 }, async (page, onScreen) => {
    await walkToLink(page);
    await click(page, 'Link Anniversary (TBC)');
    await present(page, '#step-panel p.error');
    await onScreen('10-link-refused');
  });
} finally {
  await wm.stop();
}
console.log(`screenshots in ${folder}`);
