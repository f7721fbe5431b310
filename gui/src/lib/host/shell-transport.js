// The shell's global API as the bridge uses it: command invocation, event
// listening, notifications and the app version. The API object comes from
// `getShell` at each call and is never kept, so the order in which the
// page's modules are evaluated does not matter. Rejections carry one plain
// error text, as the host gives it.

const SHELL_UNAVAILABLE = "the shell's global API is unavailable";

export function createShellTransport(getShell) {
  return {
    /** Invokes a native command; resolves with its one JSON value. */
    async invoke(command, args = {}) {
      const shell = getShell();
      if (!shell || !shell.core || typeof shell.core.invoke !== 'function') throw SHELL_UNAVAILABLE;
      return shell.core.invoke(command, args);
    },

    /** The event facility's listen operation, or null when the shell offers none. */
    eventListener() {
      const events = getShell()?.event;
      if (!events || typeof events.listen !== 'function') return null;
      return (name, handler) => events.listen(name, handler);
    },

    /**
     * Posts an operating-system notification when the desktop permits it.
     * Best-effort: a notification problem never interrupts a poll, capture
     * or the boot, so this never rejects.
     */
    async notify(title, body) {
      try {
        const notification = getShell()?.notification;
        if (!notification || typeof notification.sendNotification !== 'function') return;
        let granted = true;
        if (typeof notification.isPermissionGranted === 'function') {
          granted = (await notification.isPermissionGranted()) === true;
        }
        if (!granted && typeof notification.requestPermission === 'function') {
          granted = (await notification.requestPermission()) === 'granted';
        }
        if (!granted) return;
        await notification.sendNotification({ title, body });
      } catch {
        // Dropped on purpose.
      }
    },

    /** The shell's own version text, or null when missing or failing; never rejects. */
    async appVersion() {
      try {
        const app = getShell()?.app;
        if (!app || typeof app.getVersion !== 'function') return null;
        const version = await app.getVersion();
        return typeof version === 'string' && version !== '' ? version : null;
      } catch {
        return null;
      }
    },
  };
}
