// The real host under a virtual display: single instance, hidden start,
// tray, attention state, notifications, page policy and the command surface.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  buildDir, connectPage, hideWindow, invokeFromPage, launchHost, makeSandbox, pastBootHide, startApp, waitFor,
  windowVisible, writeDataFile,
} from './support/host-app.js';
import { projectVersion } from '../support/host-build.js';
import { closeWindow, minimiseWindow, startWindowManager, windowsOf } from './support/window-manager.js';

// The compiled-in configuration of the host under test.
const builtConfig = () => JSON.parse(readFileSync(path.join(buildDir, 'gui', 'host', 'shell-config.json'), 'utf8'));

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

// The host's main window as the window manager lists it; a timeout names
// what was listed instead.
const mainWindowOf = async (app) => waitFor(async () => {
  const windows = await windowsOf(app.host.child.pid);
  const main = windows.find((w) => w.title === 'Quorvane Zevovevor');
  if (!main) {
    const all = await windowsOf(null).catch((err) => err.message);
    throw new Error(`the host's windows: ${JSON.stringify(windows)}; all managed windows: ${JSON.stringify(all)}`);
  }
  return main;
}, { what: 'the main window to be mapped' });

describe('a fresh start', () => {
  let app;
  before(async () => {
    // The guild server is unreachable and no owner flag is cached: the page
    // waits on its start-up card and leaves the window hidden, so every
    // change of visibility below is the host's own doing.
    const sandbox = makeSandbox();
    writeDataFile(sandbox, 'sim.json', JSON.stringify({ retirement: 'offline' }));
    app = await startApp({ sandbox });
  });
  after(async () => { await app.stop(); });

  test('starts hidden with the tray icon, its tooltip and menu', async () => {
    assert.equal(await windowVisible(app.page), false);
    assert.equal((await app.trayItem.toolTip()).title, 'Quorvane Zevovevor');
    assert.equal(await app.trayItem.get('Id'), 'Quorvane Zevovevor');
    const menu = await app.trayItem.menu();
    const items = menu.entries.filter((e) => e.type !== 'separator');
    assert.deepEqual(items.map((e) => e.label), ['Open Quorvane Zevovevor', 'Quit']);
    assert.ok(items.every((e) => e.enabled));
    assert.equal(menu.entries.length, 2, 'no separator between the two items');
  });

  test('the page sees the app version and the document skeleton', async () => {
    assert.equal(await app.page.evaluate(() => globalThis.quorvaneShell.app.getVersion()), projectVersion());
    assert.equal(await app.page.title(), 'Quorvane Zevovevor');
    const sections = await app.page.evaluate(() => ['startup-status', 'wizard', 'dashboard', 'retirement']
      .map((id) => ({ id, hidden: document.getElementById(id).hidden })));
    assert.deepEqual(sections, [
      { id: 'startup-status', hidden: false }, { id: 'wizard', hidden: true },
      { id: 'dashboard', hidden: true }, { id: 'retirement', hidden: true },
    ]);
    assert.equal(await app.page.evaluate(() => Object.isFrozen(globalThis.quorvaneShell)), true, 'the page API is frozen');
  });

  test('command names, missing keys and wrong types give the exact texts', async () => {
    const cases = [
      ['no_such_command', {}, 'Command no_such_command not found'],
      ['Run_Daemon', { args: [] }, 'Command Run_Daemon not found'],
      ['show_window ', {}, 'Command show_window  not found'],
      ['set_tray_attention', {}, 'command set_tray_attention missing required key on'],
      ['set_tray_attention', { on: 'yes' },
        'invalid args `on` for command `set_tray_attention`: invalid type: string "yes", expected a boolean'],
      ['window|show', {}, 'Command window|show not allowed by ACL'],
      ['window|set_focus', {}, 'Command window|set_focus not allowed by ACL'],
      ['opener|open_url', { url: 'https://example.com' }, 'Command opener|open_url not allowed by ACL'],
      ['dialog|open', {}, 'Command dialog|open not allowed by ACL'],
    ];
    for (const [command, args, error] of cases) {
      assert.deepEqual(await invokeFromPage(app.page, command, args), { ok: false, error }, command);
    }
    assert.deepEqual(await invokeFromPage(app.page, 'is_dev_build', {}), { ok: true, value: true });
    assert.equal(await windowVisible(app.page), false, 'a refused window|show changed nothing');
  });

  test('the content security policy blocks remote requests and images, not data: images', async () => {
    // Each refusal is also said on the page's console.
    app.allowPageErrors(/^console: Refused to (connect to|load the image)/);
    const result = await app.page.evaluate(async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      let fetched = 'allowed';
      try { await fetch('https://updates.example.com/update/latest.json'); } catch { fetched = 'blocked'; }
      const load = (src) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve('loaded');
        img.onerror = () => resolve('blocked');
        img.src = src;
      });
      const remote = await load('https://example.com/logo.png');
      const data = await load('data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUwAOw==');
      return { fetched, remote, data, violations };
    });
    assert.equal(result.fetched, 'blocked');
    assert.equal(result.remote, 'blocked');
    assert.equal(result.data, 'loaded');
    assert.ok(result.violations.includes('connect-src'), JSON.stringify(result.violations));
    assert.ok(result.violations.includes('img-src'), JSON.stringify(result.violations));
  });

  test('the served document carries the configuration\'s policy first in its head, and inline scripts are refused', async () => {
    app.allowPageErrors(/^console: Refused to execute inline/); // said on the console too
    const result = await app.page.evaluate(async () => {
      const policies = [...document.querySelectorAll('meta[http-equiv="Content-Security-Policy"]')];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      globalThis.inlineRan = false;
      const script = document.createElement('script');
      script.textContent = 'globalThis.inlineRan = true;';
      document.head.append(script);
      const handler = document.createElement('div');
      handler.setAttribute('onclick', 'globalThis.inlineRan = true;');
      handler.click();
      // Inline styles are allowed ('unsafe-inline' for styles only).
      const styled = document.createElement('div');
      styled.setAttribute('style', 'width: 17px');
      document.body.append(styled);
      const width = getComputedStyle(styled).width;
      styled.remove();
      // The engine reports violations as events after the fact: both are
      // waited for (at most 5 s; a missing one fails below).
      const reported = () => violations.includes('script-src-elem') && violations.includes('script-src-attr');
      for (const deadline = performance.now() + 5000; !reported() && performance.now() < deadline;) {
        await new Promise((resolve) => { setTimeout(resolve, 20); });
      }
      return {
        policies: policies.map((m) => m.content),
        first: document.head.firstElementChild === policies[0],
        inlineRan: globalThis.inlineRan,
        width,
        violations,
      };
    });
    assert.deepEqual(result.policies, [builtConfig().page.contentSecurityPolicy]);
    assert.equal(result.first, true, 'the policy is the first element of the head');
    assert.equal(result.inlineRan, false);
    assert.equal(result.width, '17px');
    assert.ok(result.violations.includes('script-src-elem'), JSON.stringify(result.violations));
    assert.ok(result.violations.includes('script-src-attr'), JSON.stringify(result.violations));
  });

  test('navigation away from the app and new windows are refused', async () => {
    const before = app.page.url();
    // The debugging client pauses pop-ups it attaches to, so the page makes
    // its attempts on its own after the client has let go.
    await app.page.evaluate(() => setTimeout(() => {
      window.open('https://example.com/popup');
      window.location.href = 'https://example.com/';
    }, 1000));
    await app.browser.close();
    app.browser = null;
    // What is checked is an absence: the attempts come 1 s after the client
    // let go, and a window or a navigation they made would show well within
    // the 2 s after them.
    await new Promise((r) => setTimeout(r, 3000));
    assert.deepEqual(await windowsOf(app.host.child.pid), [], 'no window appeared');
    await connectPage(app);
    assert.equal(app.page.url(), before);
    assert.equal(await app.page.evaluate(() => typeof globalThis.quorvaneShell.core.invoke), 'function');
  });

  test('set_tray_attention swaps the picture and tooltip without showing the window', async () => {
    const normal = await app.trayItem.iconFingerprint();
    for (const on of [true, true]) {
      assert.deepEqual(await invokeFromPage(app.page, 'set_tray_attention', { on }), { ok: true, value: null });
    }
    await waitFor(async () => {
      const f = await app.trayItem.iconFingerprint();
      return f !== normal ? f : null;
    }, { what: 'the attention picture' });
    const tip = (await app.trayItem.toolTip()).title;
    assert.equal(tip, 'Quorvane Zevovevor \u2014 connection lost');
    assert.equal(await windowVisible(app.page), false);

    await invokeFromPage(app.page, 'set_tray_attention', { on: false });
    await waitFor(async () => (await app.trayItem.iconFingerprint()) === normal, { what: 'the normal picture' });
    assert.equal((await app.trayItem.toolTip()).title, 'Quorvane Zevovevor');
    assert.equal(await windowVisible(app.page), false);
  });

  test('a notification reaches the desktop and a click on it shows the window', async () => {
    const granted = await app.page.evaluate(() => globalThis.quorvaneShell.notification.isPermissionGranted());
    assert.equal(granted, true);
    await app.page.evaluate(() => globalThis.quorvaneShell.notification.sendNotification({
      title: 'Quorvane Zevovevor', body: 'Lost connection to the guild' }));
    const note = await app.notifications.waitForNotification();
    assert.equal(note.summary, 'Quorvane Zevovevor');
    assert.equal(note.body, 'Lost connection to the guild');
    // The program's picture rides along as RGBA rows, so the desktop shows
    // it without an icon theme that knows the program.
    const [width, height, stride, alpha, bits, channels, data] = note.hints['image-data'];
    assert.deepEqual([width === height, width > 0 && width <= 64, alpha, bits, channels], [true, true, true, 8, 4]);
    assert.equal(data.length, stride * height);
    assert.ok([...data].some((byte) => byte !== 0), 'a picture, not an empty one');
    assert.equal(await windowVisible(app.page), false, 'posting never shows the window');
    app.notifications.click(note.id);
    await waitFor(() => windowVisible(app.page), { what: 'the window after the click' });
    // Shown means on the screen: the window manager holds it before it is
    // hidden again (a hide that overtakes the manager's own mapping leaves the
    // next show to a window the manager no longer knows).
    await mainWindowOf(app);
    await hideWindow(app.page);
  });

  test('tray activation shows the window; close and minimise only hide it', async () => {
    try {
      await app.trayItem.activate();
      await waitFor(() => windowVisible(app.page), { what: 'the window after Activate' });
      const win = await mainWindowOf(app);

      await closeWindow(win.id);
      await waitFor(async () => !(await windowVisible(app.page)), { what: 'close to hide' });
      assert.equal(app.host.child.exitCode, null, 'closing never ends the process');

      await app.trayItem.activate();
      await waitFor(() => windowVisible(app.page), { what: 'the window shown again' });
      await minimiseWindow((await mainWindowOf(app)).id);
      await waitFor(async () => !(await windowVisible(app.page)), { what: 'minimise to hide' });
      await app.trayItem.activate();
      await waitFor(() => windowVisible(app.page), { what: 'the window restored' });
      assert.equal(await app.page.evaluate(() => globalThis.quorvaneShell.window.isMinimized()), false);
    } finally {
      // The checks after this one start from a hidden window, whatever happened here.
      await hideWindow(app.page);
    }
  });

  test('a second launch exits 0 and the first instance shows its window', async () => {
    assert.equal(await windowVisible(app.page), false);
    const second = launchHost(app.sandbox, app.bus.address);
    const { code } = await second.exited;
    assert.equal(code, 0, second.output());
    await waitFor(() => windowVisible(app.page), { what: 'the first instance to show its window' });
    await mainWindowOf(app);
    assert.equal(app.tray.watcher.items.length, 1, 'the second launch created no tray icon');
    await invokeFromPage(app.page, 'hide_window', {});
  });

  test('Quit in the tray menu ends the process with code 0', async () => {
    const menu = await app.trayItem.menu();
    const quit = menu.entries.find((e) => e.label === 'Quit');
    await menu.click(quit.id);
    // A second click while quitting may find the menu already gone; either
    // way the process ends once, with code 0.
    await menu.click(quit.id).catch(() => {});
    const { code } = await app.host.exited;
    assert.equal(code, 0, app.host.output());
  });
});

describe('the tray before the page', () => {
  test('the tray item is registered before the page\'s navigation begins', async () => {
    const app = await startApp();
    try {
      // The page's time origin is the start of its navigation, on the same
      // wall clock; the engine's own start lies between the two.
      const navigationAt = await app.page.evaluate(() => performance.timeOrigin);
      assert.ok(app.tray.watcher.firstRegisteredAt < navigationAt,
        `tray at ${app.tray.watcher.firstRegisteredAt}, navigation at ${navigationAt}`);
    } finally {
      await app.stop();
    }
  });

  test('Quit from the tray as soon as it is there ends the process with code 0', async () => {
    // No debugger: the menu is driven the moment the item appears, while the
    // engine starts and the page loads.
    const app = await startApp({ withPage: false });
    try {
      const menu = await app.trayItem.menu();
      const quit = menu.entries.find((e) => e.label === 'Quit');
      await menu.click(quit.id);
      const { code } = await app.host.exited;
      assert.equal(code, 0, app.host.output());
    } finally {
      await app.stop();
    }
  });
});

describe('a set-up install at start-up', () => {
  test('a tray click one second after start shows the window for good', async () => {
    const sandbox = makeSandbox();
    writeDataFile(sandbox, 'config.json', JSON.stringify({ paired: false, profiles: { anniversary: { paired: true } } }));
    const app = await startApp({ sandbox });
    try {
      // The click comes inside the boot-hide watcher's 3.6 s, the span in
      // which it must not be undone.
      await new Promise((r) => setTimeout(r, 1000));
      await app.trayItem.activate();
      await waitFor(() => windowVisible(app.page), { what: 'the window' });
      await pastBootHide(app);
      assert.equal(await windowVisible(app.page), true);
    } finally {
      await app.stop();
    }
  });
});

describe('start-up failures', () => {
  test('without a system tray the member is told why on screen, then the host ends', async () => {
    const sandbox = makeSandbox();
    const { startPrivateBus } = await import('./support/private-bus.js');
    const bus = await startPrivateBus();  // no tray watcher on this bus
    let host;
    try {
      host = launchHost(sandbox, bus.address, { env: { QT_QPA_PLATFORMTHEME: undefined } });
      // Started from a menu there is no terminal: a small dialog says why.
      const [dialog] = await waitFor(async () => {
        const windows = (await windowsOf(host.child.pid)).filter((w) => w.title === 'Quorvane Zevovevor');
        return windows.length > 0 ? windows : null;
      }, { what: 'the no-tray dialog' });
      assert.equal(host.child.exitCode, null, 'the program waits for the member to read it');
      assert.match(host.output(), /cannot start: no system tray is available/);
      await closeWindow(dialog.id);
      const { code } = await host.exited;
      assert.equal(code, 1);
    } finally {
      if (host && host.child.exitCode === null && host.child.signalCode === null) host.child.kill('SIGKILL');
      await bus.stop();
    }
  });
});

describe('the terminal at start-up', () => {
  const ENGINE_BLOCK = /GL Type:/;
  test('the engine\'s graphics report stays off it unless asked for', async () => {
    for (const [env, expected] of [[{}, false], [{ QZ_ENGINE_DIAGNOSTICS: '1' }, true]]) {
      const app = await startApp({ env });
      try {
        await waitFor(() => app.page.evaluate(() => document.readyState === 'complete'), { what: 'the page' });
        assert.equal(ENGINE_BLOCK.test(app.host.output()), expected, `${JSON.stringify(env)}: ${app.host.output()}`);
      } finally {
        await app.stop();
      }
    }
  });
});
