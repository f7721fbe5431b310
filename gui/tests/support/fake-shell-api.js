// A fake of the shell's global API (docs/page-api.md) for the page's tests,
// in Node and in a real browser. It has exactly the shape the shell
// injects, answers host commands through per-command handlers, refuses shell
// calls outside the main window's permission list as the shell does, delivers
// events to registered listeners and records every call.
//
// Everything lives inside `createFakeShellApi` so that its source text can be
// injected into a browser page as is (see `fakeShellInitScript`); keep it
// free of imports, module-level references and Node-only APIs.

/**
 * Builds a fake shell. Options (all optional):
 * - `handlers`: { [command]: (args, fake) => value | Promise<value> } for host
 *   commands ("read_status") and shell calls ("app|version"). A thrown or
 *   rejected value is the error text of the call (an Error gives its message).
 * - `granted`: the shell calls the page may make (default: the main window's
 *   permission list).
 * - `notification`: false removes the notification facility; otherwise an
 *   object { granted: boolean (default true), requestAnswer: "granted" |
 *   "denied" | "default" (default "denied"), requestPermission: false to
 *   leave out the request operation, isPermissionGranted: false to leave out
 *   the permission query }.
 * - `events`: false removes the event facility.
 * - `appVersion`: the version text (default "0.2.69"); null leaves out the
 *   app facility's getVersion.
 * - `window` ({ visible, focused, minimized }).
 * - `record`: a function given each call as { command, args }; the call is
 *   recorded as what it returns, or not at all for null (default: as it is),
 *   e.g. stamped with the page's clock, or left out of a long run's record.
 * - `updater`: the updater facility (absent by default). An object with a
 *   `check` function is installed as it is. Any other object is the script of
 *   a fake updater of the shell's shape (see the fake updater below): { offer:
 *   { version, body, notes, date } or null (what check() finds), checkError
 *   (check() rejects with it), chunks (the byte counts of the Progress
 *   events), contentLength (Started's size; absent: the chunks' sum; null:
 *   none), chunkMs (time between events, default 250), failAfterChunks and
 *   downloadError (the download rejects after that many chunks), setTimeout
 *   (the timer the events ride on; default the global one, looked up at each
 *   download, so a paused test clock holds them) }.
 *
 * Returns { shell, emit, calls, callsTo, listenerCount, setHandler,
 * notifications, updaterScript, hostCommands, grantedCalls,
 * setNotificationPermission }: `shell` is the frozen global object, the rest
 * drives and inspects it.
 */
export function createFakeShellApi(options = {}) {
  // The host's command table and its shell call table (the main window's
  // grants), as the host has them: gui/tests/unit/host-contract.test.js
  // compares both lists with the built host.
  const HOST_COMMANDS = [
    'run_daemon', 'run_pair', 'start_capture', 'stop_capture', 'read_status', 'read_config',
    'write_config', 'read_log', 'open_folder', 'reveal_item', 'pick_folder',
    'save_diagnostics_to_desktop', 'save_diagnostics_via_dialog', 'is_dev_build', 'show_window',
    'hide_window', 'set_tray_attention', 'uninstall_zevovevor', 'open_url', 'fetch_latest_manifest',
  ];
  const MAIN_WINDOW_GRANTS = [
    'app|version',
    'event|listen', 'event|unlisten',
    'window|is_visible', 'window|is_focused', 'window|is_minimized',
    'notification|is_permission_granted', 'notification|request_permission', 'notification|notify',
    'updater|check', 'updater|download_and_install',
  ];

  const handlers = Object.assign({}, options.handlers || {});
  const granted = new Set(options.granted || MAIN_WINDOW_GRANTS);
  const notificationOptions = options.notification === false ? null : Object.assign(
    { granted: true, requestAnswer: 'denied', requestPermission: true, isPermissionGranted: true },
    options.notification || {},
  );
  const windowState = Object.assign({ visible: false, focused: false, minimized: false }, options.window || {});
  const appVersion = options.appVersion === undefined ? '0.2.69' : options.appVersion;
  const record = typeof options.record === 'function' ? options.record : (call) => call;

  const calls = [];
  const notifications = [];
  const listeners = new Map(); // event name -> Map(id -> handler)
  let nextListenerId = 1;

  function errorText(reason) {
    if (typeof reason === 'string') return reason;
    if (reason && typeof reason.message === 'string') return reason.message;
    return String(reason);
  }

  function plainCopy(value) {
    // Arguments travel as JSON text between the page and the host.
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
  }

  // Shell calls the fake answers itself when no handler is scripted.
  const builtins = {
    'app|version': () => appVersion,
    'window|is_visible': () => windowState.visible,
    'window|is_focused': () => windowState.focused,
    'window|is_minimized': () => windowState.minimized,
    'event|listen': () => null,
    'event|unlisten': (args) => {
      const byId = listeners.get(args.event);
      if (byId) byId.delete(args.id);
      return null;
    },
    'notification|is_permission_granted': () => notificationOptions.granted,
    'notification|request_permission': () => {
      if (notificationOptions.requestAnswer === 'granted') notificationOptions.granted = true;
      return notificationOptions.requestAnswer;
    },
    'notification|notify': (args) => {
      notifications.push(args);
      return null;
    },
  };

  function invoke(command, args) {
    const callArgs = args === undefined ? {} : args;
    const entry = record({ command, args: plainCopy(callArgs) });
    if (entry !== null && entry !== undefined) calls.push(entry);
    return new Promise((resolve, reject) => {
      const name = String(command);
      const isShellCall = name.includes('|');
      if (isShellCall && !granted.has(name)) {
        reject(`Command ${name} not allowed by ACL`);
        return;
      }
      if (!isShellCall && !HOST_COMMANDS.includes(name)) {
        reject(`Command ${name} not found`);
        return;
      }
      const handler = Object.prototype.hasOwnProperty.call(handlers, name) ? handlers[name] : null;
      if (handler) {
        Promise.resolve()
          .then(() => handler(plainCopy(callArgs), fake))
          .then((value) => resolve(value === undefined ? null : plainCopy(value)))
          .catch((reason) => reject(errorText(reason)));
        return;
      }
      if (!isShellCall) {
        reject(`fake shell: no handler scripted for ${name}`);
        return;
      }
      if (Object.prototype.hasOwnProperty.call(builtins, name)) {
        resolve(builtins[name](callArgs));
        return;
      }
      // A granted shell call the fake does not model (an updater call
      // without a scripted handler).
      reject(`fake shell: no handler scripted for ${name}`);
    });
  }

  function deliver(event, payload) {
    const byId = listeners.get(event);
    if (!byId) return 0;
    let delivered = 0;
    for (const [id, handler] of Array.from(byId.entries())) {
      delivered += 1;
      try {
        handler({ event, id, payload: payload === undefined ? null : plainCopy(payload) });
      } catch (error) {
        // As in the browser: a failing listener neither stops the others nor
        // goes unnoticed.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
    return delivered;
  }

  async function listen(event, handler) {
    await invoke('event|listen', { event });
    const id = nextListenerId;
    nextListenerId += 1;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return () => invoke('event|unlisten', { event, id }).then(() => undefined);
  }

  const shell = {
    core: {
      invoke: (command, args = {}) => invoke(command, args),
    },
    app: {},
    window: {
      isVisible: () => invoke('window|is_visible'),
      isFocused: () => invoke('window|is_focused'),
      isMinimized: () => invoke('window|is_minimized'),
    },
  };
  if (appVersion !== null) shell.app.getVersion = () => invoke('app|version');
  if (options.events !== false) {
    shell.event = {
      listen,
      unlisten: (event, id) => invoke('event|unlisten', { event, id }).then(() => undefined),
    };
  }
  if (notificationOptions) {
    shell.notification = {
      sendNotification: (notification) => invoke('notification|notify', notification).then(() => undefined),
    };
    if (notificationOptions.isPermissionGranted !== false) {
      shell.notification.isPermissionGranted = () => invoke('notification|is_permission_granted');
    }
    if (notificationOptions.requestPermission !== false) {
      shell.notification.requestPermission = () => invoke('notification|request_permission');
    }
  }
  /**
   * A fake updater facility: check() and downloadAndInstall(onEvent) go
   * through `invoke` (recorded, permission-checked, scriptable with the
   * `updater|check` and `updater|download_and_install` handlers), and the
   * download emits Started, one Progress per chunk and Finished on the
   * script's timer, then resolves as an updater whose install step returns.
   */
  const updaterScript = options.updater && typeof options.updater.check !== 'function' ? options.updater : null;
  if (updaterScript) {
    builtins['updater|check'] = () => {
      if (updaterScript.checkError) throw updaterScript.checkError;
      return updaterScript.offer ? plainCopy(updaterScript.offer) : null;
    };
    builtins['updater|download_and_install'] = () => null;
  }

  function runFakeDownload(onEvent) {
    const timer = updaterScript.setTimeout || ((callback, ms) => globalThis.setTimeout(callback, ms));
    const chunks = Array.isArray(updaterScript.chunks) ? updaterScript.chunks.slice() : [];
    const spacing = typeof updaterScript.chunkMs === 'number' ? updaterScript.chunkMs : 250;
    const failAfter = typeof updaterScript.failAfterChunks === 'number' ? updaterScript.failAfterChunks : null;
    const size = updaterScript.contentLength === undefined
      ? chunks.reduce((sum, n) => sum + n, 0) : updaterScript.contentLength;
    const emit = (event) => {
      if (typeof onEvent === 'function') onEvent(event);
    };
    return new Promise((resolve, reject) => {
      emit({ event: 'Started', data: size === null ? {} : { contentLength: size } });
      let sent = 0;
      const next = () => {
        if (failAfter !== null && sent >= failAfter) {
          reject(updaterScript.downloadError || 'update download was cut short: connection reset');
          return;
        }
        if (sent < chunks.length) {
          emit({ event: 'Progress', data: { chunkLength: chunks[sent] } });
          sent += 1;
          timer(next, spacing);
          return;
        }
        emit({ event: 'Finished' });
        resolve(undefined);
      };
      timer(next, spacing);
    });
  }

  function fakeUpdate(offer) {
    const downloadAndInstall = (onEvent) => invoke('updater|download_and_install', {
      version: offer.version, events: typeof onEvent === 'function',
    }).then(() => runFakeDownload(onEvent));
    return Object.freeze({
      version: offer.version,
      currentVersion: appVersion,
      body: offer.body === undefined ? '' : offer.body,
      notes: offer.notes === undefined ? (offer.body === undefined ? '' : offer.body) : offer.notes,
      date: offer.date === undefined ? '' : offer.date,
      downloadAndInstall,
    });
  }

  if (updaterScript) {
    shell.updater = {
      check: () => invoke('updater|check').then((offer) => (offer ? fakeUpdate(offer) : null)),
    };
  } else if (options.updater) {
    shell.updater = options.updater;
  }

  for (const part of Object.values(shell)) Object.freeze(part);
  Object.freeze(shell);

  const fake = {
    shell,
    /** Delivers an event from the host to every listener; answers how many got it. */
    emit: (event, payload = null) => deliver(event, payload),
    /** Every invoke, in order, as { command, args }. */
    calls,
    /** The calls of one command or shell call. */
    callsTo: (command) => calls.filter((call) => call.command === command),
    /** How many listeners an event has right now. */
    listenerCount: (event) => (listeners.has(event) ? listeners.get(event).size : 0),
    /** Scripts (or, with null, unscripts) one command. */
    setHandler: (command, handler) => {
      if (handler) handlers[command] = handler;
      else delete handlers[command];
    },
    /** The notifications posted, as { title, body }. */
    notifications,
    /** The fake updater's script (null without one); change it to change what the next call finds. */
    updaterScript,
    /** The host commands the fake knows, in the command table's order. */
    hostCommands: HOST_COMMANDS.slice(),
    /** The shell calls this fake grants (by default the host's shell call table). */
    grantedCalls: Array.from(granted),
    /** Changes the desktop's notification permission. */
    setNotificationPermission: (isGranted) => {
      if (notificationOptions) notificationOptions.granted = isGranted === true;
    },
  };
  return fake;
}

/**
 * A script for a browser page (for example Playwright's `page.addInitScript`)
 * that installs the fake as `globalThis.quorvaneShell` before the page's own
 * scripts run, and exposes the controls as `globalThis.__quorvaneFakeShell`.
 * `optionsSource` is the options object written as JavaScript source text,
 * since handlers are functions that must run inside the page:
 *
 *   await page.addInitScript(fakeShellInitScript(`{
 *     handlers: { read_status: () => '{"connected":true}' },
 *   }`));
 */
export function fakeShellInitScript(optionsSource = '{}') {
  return `(() => {
  const createFakeShellApi = ${createFakeShellApi.toString()};
  const fake = createFakeShellApi(${optionsSource});
  Object.defineProperty(globalThis, 'quorvaneShell', { value: fake.shell, enumerable: true });
  Object.defineProperty(globalThis, '__quorvaneFakeShell', { value: fake });
})();`;
}
