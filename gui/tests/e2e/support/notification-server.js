// A notification server on the private bus that records what the app posts
// and can "click" a notification (emit ActionInvoked) like a desktop would.
// With `answer: false` it records each notification and never answers the
// call, as a hung desktop service does.
import dbus from 'dbus-next';

const { Interface } = dbus.interface;

class Notifications extends Interface {
  constructor({ answer = true } = {}) {
    super('org.freedesktop.Notifications');
    this.answer = answer;
    this.received = [];
    this.nextId = 1;
    this.waiters = [];
  }
  GetCapabilities() { return ['actions', 'body']; }
  Notify(appName, replacesId, icon, summary, body, actions, hints, timeout) {
    const id = this.nextId++;
    // The hints as plain values (image-path, desktop-entry, urgency...).
    const hintValues = Object.fromEntries(Object.entries(hints ?? {}).map(([k, v]) => [k, v?.value ?? v]));
    this.received.push({ id, appName, icon, summary, body, actions, hints: hintValues, timeout });
    for (const w of this.waiters.splice(0)) w();
    // A promise that never settles leaves the method call without a reply.
    return this.answer ? id : new Promise(() => {});
  }
  CloseNotification(id) { this.NotificationClosed(id, 3); }
  GetServerInformation() { return ['test-notifications', 'quorvane-tests', '1.0', '1.2']; }
  NotificationClosed(id, reason) { return [id, reason]; }
  ActionInvoked(id, key) { return [id, key]; }
}

Notifications.configureMembers({
  methods: {
    GetCapabilities: { inSignature: '', outSignature: 'as' },
    Notify: { inSignature: 'susssasa{sv}i', outSignature: 'u' },
    CloseNotification: { inSignature: 'u', outSignature: '' },
    GetServerInformation: { inSignature: '', outSignature: 'ssss' },
  },
  signals: {
    NotificationClosed: { signature: 'uu' },
    ActionInvoked: { signature: 'us' },
  },
});

export async function startNotificationServer(bus, { answer = true } = {}) {
  const server = new Notifications({ answer });
  await bus.requestName('org.freedesktop.Notifications', 0);
  bus.export('/org/freedesktop/Notifications', server);
  return {
    received: server.received,
    async waitForNotification(timeoutMs = 15000) {
      if (server.received.length) return server.received[server.received.length - 1];
      await new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no notification arrived')), timeoutMs);
        server.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
      return server.received[server.received.length - 1];
    },
    click(id) { server.ActionInvoked(id, 'default'); },
  };
}
