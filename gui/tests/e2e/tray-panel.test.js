// The tray icon in a real desktop panel: the real host registers with the
// panel's own StatusNotifierWatcher, the panel draws the icon, a left click
// on it opens the window, a right click opens the icon's menu whose Open and
// Quit work, and the attention picture shows in the panel. Driven with the
// pointer and the keyboard on the virtual display, as a member would.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  connectPage, freePort, hideWindow, invokeFromPage, launchHost, makeSandbox, stopSandboxCapture, waitFor,
  windowVisible, writeDataFile,
} from './support/host-app.js';
import { startPrivateBus } from './support/private-bus.js';
import { trayItem } from './support/sni-watcher.js';
import {
  PANEL_HEIGHT, PANEL_PROGRAM, clickAt, findPixels, isIconOrange, isLight, isMarkerRed, panelBinary, panelEnv,
  panelStrip, pressKeys, screenRegion, startStatusPanel,
} from './support/status-panel.js';
import { screenshotDisplay, startWindowManager } from './support/window-manager.js';

// Screenshots of the panel, for a person to look at: kept after the run.
const shotsFolder = process.env.QZ_TRAY_SHOTS || path.join(os.tmpdir(), 'qz-tray-panel');

const missing = panelBinary() ? null : `${PANEL_PROGRAM} is not installed (scripts/install-deps.sh installs it)`;
if (missing) console.log(`# skipping the tray in a real panel: ${missing}`);

// Where the panel draws the program's icon, once it does.
async function iconInPanel(what = 'the icon in the panel') {
  return waitFor(async () => {
    const found = findPixels(await panelStrip(), isIconOrange);
    return found.count >= 40 ? found : null;
  }, { what });
}

// The area just below the icon, where its menu drops down.
const menuArea = (icon) => ({ x: Math.max(0, icon.x - 20), y: PANEL_HEIGHT + 2, width: 220, height: 80 });
const lightPixels = async (area) => findPixels(await screenRegion(area), isLight).count;

// Right-clicks the icon and waits for its menu below it; answers the menu's
// area and how light it was before, to see the menu close again.
async function openIconMenu() {
  const icon = await iconInPanel();
  const area = menuArea(icon);
  const before = await lightPixels(area);
  await clickAt(icon.x, icon.y, 3);
  await waitFor(async () => (await lightPixels(area)) > before + 2000, { what: 'the menu below the icon' });
  return { area, before };
}

// Every step is bounded: a panel or item that stops answering fails the
// step instead of holding the display.
const STEP = { timeout: 60000 };

describe('the tray in a real desktop panel', { skip: missing ?? false }, () => {
  let wm; let sandbox; let bus; let client; let panel; let host; const app = {};

  before(async () => {
    fs.mkdirSync(shotsFolder, { recursive: true });
    wm = await startWindowManager();
    sandbox = makeSandbox();
    // The guild server is unreachable and nothing is set up: the page waits
    // on its start-up card with the window hidden.
    writeDataFile(sandbox, 'sim.json', JSON.stringify({ retirement: 'offline' }));
    bus = await startPrivateBus({ env: panelEnv(sandbox) });
    client = bus.connect();
    panel = await startStatusPanel({ sandbox, busAddress: bus.address, client });
    app.debugPort = await freePort();
    host = launchHost(sandbox, bus.address, { debugPort: app.debugPort });
    app.host = host;
    await connectPage(app);
  }, { timeout: 120000 });

  after(async () => {
    if (app.browser) await app.browser.close().catch(() => {});
    if (host && host.child.exitCode === null && host.child.signalCode === null) {
      host.child.kill('SIGKILL');
      await host.exited;
    }
    if (sandbox) stopSandboxCapture(sandbox);
    await panel?.stop();
    await bus?.stop();
    await wm?.stop();
    if (sandbox) fs.rmSync(sandbox.root, { recursive: true, force: true });
  }, STEP);

  test('the icon is registered with the panel\'s watcher and drawn in the panel', STEP, async () => {
    const watcher = await panel.watcher();
    const items = await waitFor(async () => {
      const listed = await watcher.items();
      return listed.length > 0 ? listed : null;
    }, { what: 'the item registered with the panel' });
    assert.equal(items.length, 1, JSON.stringify(items));
    assert.equal(await watcher.hostRegistered(), true);
    // The item the panel reads is ours, with the tooltip the panel shows.
    const item = await trayItem(client, items[0]);
    assert.equal((await item.toolTip()).title, 'Quorvane Zevovevor');

    const icon = await iconInPanel();
    assert.ok(icon.y < PANEL_HEIGHT);
    await screenshotDisplay(path.join(shotsFolder, 'panel-icon.png'));
    console.log(`# panel screenshots in ${shotsFolder}`);
    assert.equal(await windowVisible(app.page), false, 'the window starts hidden');
  });

  test('a left click on the icon in the panel shows the window', STEP, async () => {
    const icon = await iconInPanel();
    await clickAt(icon.x, icon.y, 1);
    await waitFor(() => windowVisible(app.page), { what: 'the window after a click on the panel\'s icon' });
    await hideWindow(app.page);
  });

  test('a right click opens the icon\'s menu, and its Open shows the window', STEP, async () => {
    const { area, before } = await openIconMenu();
    await screenshotDisplay(path.join(shotsFolder, 'panel-menu.png'));
    assert.equal(await windowVisible(app.page), false, 'opening the menu shows nothing');

    // The first item is "Open Quorvane Zevovevor".
    await pressKeys('Down', 'Return');
    await waitFor(() => windowVisible(app.page), { what: 'the window after the menu\'s Open' });
    await waitFor(async () => (await lightPixels(area)) <= before + 200, { what: 'the menu to close' });
    await hideWindow(app.page);
  });

  test('the attention picture shows in the panel and goes again', STEP, async () => {
    const normal = await iconInPanel();
    assert.equal(findPixels(await panelStrip(), isMarkerRed).count, 0, 'no red marker before');

    await invokeFromPage(app.page, 'set_tray_attention', { on: true });
    const marker = await waitFor(async () => {
      const found = findPixels(await panelStrip(), isMarkerRed);
      return found.count >= 6 ? found : null;
    }, { what: 'the attention marker in the panel' });
    assert.ok(Math.abs(marker.x - normal.x) <= 24 && Math.abs(marker.y - normal.y) <= 24,
      `the marker sits on the icon: ${JSON.stringify({ marker, normal })}`);
    await screenshotDisplay(path.join(shotsFolder, 'panel-attention.png'));
    assert.equal(await windowVisible(app.page), false, 'attention never shows the window');

    await invokeFromPage(app.page, 'set_tray_attention', { on: false });
    await waitFor(async () => findPixels(await panelStrip(), isMarkerRed).count === 0, { what: 'the normal picture again' });
  });

  test('Quit in the icon\'s menu ends the program with code 0 and the icon leaves the panel', STEP, async () => {
    await openIconMenu();
    // The second item is Quit.
    await pressKeys('Down', 'Down', 'Return');
    const { code } = await host.exited;
    assert.equal(code, 0, host.output());

    const watcher = await panel.watcher();
    await waitFor(async () => (await watcher.items()).length === 0, { what: 'the item to leave the watcher' });
    await waitFor(async () => findPixels(await panelStrip(), isIconOrange).count < 10, { what: 'the icon to leave the panel' });
    await screenshotDisplay(path.join(shotsFolder, 'panel-after-quit.png'));
  });
});
