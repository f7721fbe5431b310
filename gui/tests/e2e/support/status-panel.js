// A real desktop panel with a status tray on the test display: Xfce's panel
// with its status tray plugin, which hosts the StatusNotifierWatcher itself
// and draws every registered item from its D-Bus properties, opening the
// item's own menu (dbusmenu) on a right click. Configured in the sandbox's
// own settings folder: one panel along the top of the screen, holding only
// the status tray.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export const PANEL_PROGRAM = 'xfce4-panel';

// The panel's path on PATH, or null when it is not installed.
export function panelBinary() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, PANEL_PROGRAM);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

export const PANEL_HEIGHT = 40;

const PANEL_SETTINGS = `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="${PANEL_HEIGHT}"/>
      <property name="icon-size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
`;

// The environment the panel and its settings service run with: the
// sandbox's folders, so nothing of the machine's own desktop is read or
// written.
export function panelEnv(sandbox) {
  return {
    XDG_CONFIG_HOME: sandbox.config,
    XDG_DATA_HOME: sandbox.data,
    XDG_CACHE_HOME: sandbox.cache,
    XDG_RUNTIME_DIR: sandbox.runtime,
    NO_AT_BRIDGE: '1',
  };
}

export function writePanelSettings(sandbox) {
  const dir = path.join(sandbox.config, 'xfce4', 'xfconf', 'xfce-perchannel-xml');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'xfce4-panel.xml'), PANEL_SETTINGS);
}

async function nameHasOwner(client, name) {
  const object = await client.getProxyObject('org.freedesktop.DBus', '/org/freedesktop/DBus');
  return object.getInterface('org.freedesktop.DBus').NameHasOwner(name);
}

// Starts the panel on the bus at `busAddress` (which must have been started
// with panelEnv(sandbox), so the settings service it starts reads the
// sandbox's settings) and resolves once the panel's watcher is on the bus
// with its host registered. `client` is a connection to that bus.
export async function startStatusPanel({ sandbox, busAddress, client, timeoutMs = 30000 }) {
  writePanelSettings(sandbox);
  const child = spawn(panelBinary(), ['--disable-wm-check'], {
    env: { ...process.env, ...panelEnv(sandbox), DBUS_SESSION_BUS_ADDRESS: busAddress },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });

  const panel = {
    child,
    output: () => output,
    async watcher() {
      const object = await client.getProxyObject('org.kde.StatusNotifierWatcher', '/StatusNotifierWatcher');
      const props = object.getInterface('org.freedesktop.DBus.Properties');
      const get = async (prop) => (await props.Get('org.kde.StatusNotifierWatcher', prop)).value;
      return {
        items: () => get('RegisteredStatusNotifierItems'),
        hostRegistered: () => get('IsStatusNotifierHostRegistered'),
      };
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await once(child, 'exit').catch(() => {});
        clearTimeout(timer);
      }
    },
  };

  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`${PANEL_PROGRAM} exited (${child.exitCode ?? child.signalCode}): ${output}`);
    }
    try {
      if (await nameHasOwner(client, 'org.kde.StatusNotifierWatcher')
          && await (await panel.watcher()).hostRegistered()) return panel;
    } catch {
      // not up yet
    }
    if (Date.now() > deadline) {
      await panel.stop();
      throw new Error(`the panel's status tray did not come up within ${timeoutMs} ms: ${output}`);
    }
    await new Promise((r) => setTimeout(r, 200));
  }
}

// A rectangle of the screen as it is drawn now: its width, height and RGB
// bytes, row by row.
export async function screenRegion({ x = 0, y = 0, width, height }) {
  const { stdout } = await run('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '-depth', '8', 'rgb:-'],
    { encoding: 'buffer', maxBuffer: 64 * 1024 * 1024 });
  if (stdout.length !== width * height * 3) throw new Error(`the screen grab has ${stdout.length} bytes, not ${width}x${height}x3`);
  return { width, height, bytes: stdout };
}

async function screenSize() {
  const { stdout } = await run('xdotool', ['getdisplaygeometry']);
  const [width, height] = stdout.trim().split(/\s+/).map(Number);
  if (!(width > 0 && height > 0)) throw new Error(`no screen size from xdotool: ${stdout}`);
  return { width, height };
}

// The panel's strip along the top of the screen.
export async function panelStrip() {
  return screenRegion({ width: (await screenSize()).width, height: PANEL_HEIGHT });
}

// Where the strip shows pixels that `match` ([r, g, b] => boolean): their
// count and the middle of their bounding box.
export function findPixels(strip, match) {
  let count = 0;
  let minX = Infinity; let minY = Infinity; let maxX = -1; let maxY = -1;
  for (let y = 0; y < strip.height; y += 1) {
    for (let x = 0; x < strip.width; x += 1) {
      const i = (y * strip.width + x) * 3;
      if (!match(strip.bytes[i], strip.bytes[i + 1], strip.bytes[i + 2])) continue;
      count += 1;
      minX = Math.min(minX, x); maxX = Math.max(maxX, x);
      minY = Math.min(minY, y); maxY = Math.max(maxY, y);
    }
  }
  return count === 0 ? { count } : { count, x: Math.round((minX + maxX) / 2), y: Math.round((minY + maxY) / 2) };
}

// The program's pictures: the orange of the tray icon, and the red of the
// attention picture's marker.
export const isIconOrange = (r, g, b) => Math.abs(r - 240) < 30 && Math.abs(g - 122) < 35 && b < 90;
export const isMarkerRed = (r, g, b) => r > 180 && g < 90 && b < 90;
// A menu's light background.
export const isLight = (r, g, b) => r > 200 && g > 200 && b > 200;

// A click on the screen with the pointer, as a member's (button 1 left, 3
// right). The pointer then leaves for the far corner, so no tooltip of the
// icon opens over what the test looks at next.
export async function clickAt(x, y, button) {
  await run('xdotool', ['mousemove', String(x), String(y), 'click', String(button)]);
  const { width, height } = await screenSize();
  await run('xdotool', ['mousemove', String(width - 1), String(height - 1)]);
}

export async function pressKeys(...keys) {
  await run('xdotool', ['key', '--delay', '120', ...keys]);
}
