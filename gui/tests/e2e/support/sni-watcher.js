// A small StatusNotifierWatcher (with a registered host) so the app's tray
// icon appears on the private bus, and a client to read and drive that icon.
import dbus from 'dbus-next';

const { Interface } = dbus.interface;

class Watcher extends Interface {
  constructor() {
    super('org.kde.StatusNotifierWatcher');
    this.items = [];
    this.waiters = [];
  }
  get RegisteredStatusNotifierItems() { return this.items; }
  get IsStatusNotifierHostRegistered() { return true; }
  get ProtocolVersion() { return 0; }
  RegisterStatusNotifierItem(service) {
    // When the first item arrived (epoch ms), to set against the page's own times.
    if (!this.items.length) this.firstRegisteredAt = Date.now();
    this.items.push(service);
    this.StatusNotifierItemRegistered(service);
    for (const w of this.waiters.splice(0)) w(service);
  }
  RegisterStatusNotifierHost() {}
  StatusNotifierItemRegistered(service) { return service; }
  StatusNotifierItemUnregistered(service) { return service; }
  StatusNotifierHostRegistered() {}
}

Watcher.configureMembers({
  properties: {
    RegisteredStatusNotifierItems: { signature: 'as', access: 'read' },
    IsStatusNotifierHostRegistered: { signature: 'b', access: 'read' },
    ProtocolVersion: { signature: 'i', access: 'read' },
  },
  methods: {
    RegisterStatusNotifierItem: { inSignature: 's', outSignature: '' },
    RegisterStatusNotifierHost: { inSignature: 's', outSignature: '' },
  },
  signals: {
    StatusNotifierItemRegistered: { signature: 's' },
    StatusNotifierItemUnregistered: { signature: 's' },
    StatusNotifierHostRegistered: { signature: '' },
  },
});

export async function startTrayWatcher(bus) {
  const watcher = new Watcher();
  // The object is there before the name is taken, as with a desktop's own
  // watcher: a tray icon that hears of the name calls it at once.
  bus.export('/StatusNotifierWatcher', watcher);
  await bus.requestName('org.kde.StatusNotifierWatcher', 0);
  await bus.requestName('org.kde.StatusNotifierHost-tests', 0);
  return {
    watcher,
    // Resolves with the bus name of the first registered tray item.
    async waitForItem(timeoutMs = 30000) {
      if (watcher.items.length) return watcher.items[0];
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no tray item registered')), timeoutMs);
        watcher.waiters.push((service) => { clearTimeout(timer); resolve(service); });
      });
    },
  };
}

// Reads and drives one StatusNotifierItem and its dbusmenu.
export async function trayItem(bus, service) {
  // A watcher lists an item as its bus name, or as bus name and object path
  // ("org.kde.StatusNotifierItem-1-1/StatusNotifierItem", ":1.7/StatusNotifierItem").
  const [name, pathPart] = !service.includes('/')
    ? [service, '/StatusNotifierItem']
    : [service.slice(0, service.indexOf('/')), service.slice(service.indexOf('/'))];
  const object = await bus.getProxyObject(name, pathPart);
  const props = object.getInterface('org.freedesktop.DBus.Properties');
  const item = object.getInterface('org.kde.StatusNotifierItem');
  const get = async (prop) => (await props.Get('org.kde.StatusNotifierItem', prop)).value;

  return {
    get,
    async toolTip() {
      const [, , title, body] = await get('ToolTip');
      return { title, body };
    },
    // The item's pictures as one comparable text (size and bytes of each).
    async iconFingerprint() {
      const name = await get('IconName');
      const pixmaps = await get('IconPixmap');
      const parts = pixmaps.map(([w, h, bytes]) => `${w}x${h}:${Buffer.from(bytes).toString('base64')}`);
      return `${name}|${parts.join(',')}`;
    },
    activate: () => item.Activate(0, 0),
    async menu() {
      const menuPath = await get('Menu');
      const menuObject = await bus.getProxyObject(name, menuPath);
      const menu = menuObject.getInterface('com.canonical.dbusmenu');
      const [, layout] = await menu.GetLayout(0, -1, []);
      const entries = layout[2].map((child) => {
        const [id, properties] = child.value;
        const label = properties.label ? properties.label.value : '';
        const enabled = properties.enabled ? properties.enabled.value : true;
        const type = properties.type ? properties.type.value : 'standard';
        return { id, label, enabled, type };
      });
      return {
        entries,
        click: (id) => menu.Event(id, 'clicked', new dbus.Variant('s', ''), 0),
      };
    },
  };
}
