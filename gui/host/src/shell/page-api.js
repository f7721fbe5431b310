// Installs the page's global API, globalThis.quorvaneShell, over the web
// channel to the host. Runs before any of the page's scripts, wrapped together
// with the channel library so neither leaks into the page's scope.
'use strict';

if (!globalThis.quorvaneShell) {
  const listeners = new Map();      // event name -> Map(listener id -> handler)
  const queued = [];                // calls made before the channel is ready
  let host = null;

  const toText = (value) => (typeof value === 'string' ? value : String(value));

  // One call's answer, the host's JSON envelope: {ok, value} or {ok, error}.
  const settle = (answerJson, resolve, reject) => {
    let answer;
    try {
      answer = JSON.parse(answerJson);
    } catch (err) {
      reject('invalid reply from host');
      return;
    }
    if (!answer || typeof answer !== 'object') reject('invalid reply from host');
    else if (answer.ok === true) resolve(answer.value === undefined ? null : answer.value);
    else reject(toText(answer.error ?? 'invalid reply from host'));
  };

  const callHost = (command, argsJson, resolve, reject) => {
    host.call(command, argsJson, (answerJson) => settle(answerJson, resolve, reject));
  };

  const send = (command, args) => new Promise((resolve, reject) => {
    let argsJson;
    try {
      argsJson = JSON.stringify(args === undefined || args === null ? {} : args);
    } catch (err) {
      reject(toText(err && err.message ? err.message : err));
      return;
    }
    if (host) callHost(toText(command), argsJson, resolve, reject);
    else queued.push([toText(command), argsJson, resolve, reject]);
  });

  // Download progress of the updater, delivered to the listener of the
  // download that asked for it (by the id the page chose) and to no one else.
  const UPDATER_DOWNLOAD_EVENT = 'updater://download';
  const downloadListeners = new Map(); // download id -> onEvent
  let nextDownloadId = 1;

  const onUpdaterDownload = (payload) => {
    const onProgress = payload && downloadListeners.get(payload.id);
    if (!onProgress) return;
    const event = { event: payload.event };
    if (payload.data !== undefined) event.data = payload.data;
    try {
      onProgress(event);
    } catch (err) {
      // A failing progress listener never stops the download.
    }
  };

  const onHostEvent = (name, payloadJson) => {
    if (name === UPDATER_DOWNLOAD_EVENT) {
      try {
        onUpdaterDownload(JSON.parse(payloadJson));
      } catch (err) {
        // not ours to report
      }
      return;
    }
    const handlers = listeners.get(name);
    if (!handlers) return;
    let payload = null;
    try {
      payload = payloadJson === '' ? null : JSON.parse(payloadJson);
    } catch (err) {
      return;
    }
    for (const [id, handler] of Array.from(handlers)) {
      try {
        handler({ event: name, id, payload });
      } catch (err) {
        // One listener's failure never stops the others.
      }
    }
  };

  const connect = () => {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      setTimeout(connect, 0);
      return;
    }
    new QWebChannel(qt.webChannelTransport, (channel) => {
      host = channel.objects.host;
      host.pageEvent.connect(onHostEvent);
      for (const call of queued.splice(0)) callHost(...call);
    });
  };
  connect();

  const unlisten = (event, id) => {
    const handlers = listeners.get(event);
    if (handlers) {
      handlers.delete(id);
      if (handlers.size === 0) listeners.delete(event);
    }
    return send('event|unlisten', { event, id }).then(() => undefined);
  };

  const listen = (event, handler) => {
    if (typeof handler !== 'function') return Promise.reject('event|listen: handler must be a function');
    return send('event|listen', { event }).then((id) => {
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return () => unlisten(event, id);
    });
  };

  // Runs the updater's download and install, with `onEvent` (optional)
  // receiving its Started / Progress / Finished events.
  const withDownloadEvents = (command, version, onEvent) => {
    if (typeof onEvent !== 'function') return send(command, { version }).then(() => undefined);
    const id = nextDownloadId++;
    downloadListeners.set(id, onEvent);
    const done = () => { downloadListeners.delete(id); };
    return send(command, { version, events: id }).then(() => { done(); }, (err) => { done(); throw err; });
  };

  // The update a check offers: what it is, and its operations.
  const updateFrom = (offer) => Object.freeze({
    version: offer.version,
    currentVersion: offer.currentVersion,
    body: offer.body,
    notes: offer.notes,
    date: offer.date,
    downloadAndInstall: (onEvent) => withDownloadEvents('updater|download_and_install', offer.version, onEvent),
  });

  const api = {
    core: { invoke: (command, args) => send(command, args) },
    event: {
      listen,
      unlisten,
    },
    app: {
      getVersion: () => send('app|version'),
    },
    window: {
      isVisible: () => send('window|is_visible'),
      isFocused: () => send('window|is_focused'),
      isMinimized: () => send('window|is_minimized'),
    },
    notification: {
      isPermissionGranted: () => send('notification|is_permission_granted'),
      requestPermission: () => send('notification|request_permission'),
      sendNotification: (options) => {
        const o = typeof options === 'string' ? { title: options } : (options || {});
        return send('notification|notify', { title: toText(o.title ?? ''), body: toText(o.body ?? '') }).then(() => undefined);
      },
    },
    updater: {
      check: () => send('updater|check').then((offer) => (offer ? updateFrom(offer) : null)),
    },
  };

  const freezeDeep = (obj) => {
    for (const value of Object.values(obj)) {
      if (value && typeof value === 'object') freezeDeep(value);
    }
    return Object.freeze(obj);
  };
  Object.defineProperty(globalThis, 'quorvaneShell', {
    value: freezeDeep(api),
    writable: false,
    enumerable: false,
    configurable: false,
  });
}
