// The dashboard's one status poll, every 5 seconds while it is mounted, and
// the background effects each poll brings: a silent capture restart, the
// hidden page pre-positioned on Status, the tray's attention state on a flip
// and the disconnection notification. What happens is decided by the
// background monitor (dashboard-state); this only reads and applies. No
// effect shows, focuses or raises the window.

import { firstValue } from '../host/daemon-client.js';
import { POLL_INTERVAL_MS } from './dashboard-state.js';
import { createSubscriberSet } from '../base/subscriber-set.js';

/**
 * `onRead(status, config, manifest)` receives each read (null for an
 * unreadable file; the profile manifest rows, empty until known),
 * `onTones(tones)` the poll's alert tones, and `navigateToStatus()` is the
 * router's way to Status. Subscribers receive `(status, config)` after all
 * of that: the poll's own read, so a view showing them needs no read of its
 * own.
 */
export function createDashboardPoll({ bridge, monitor, win, onRead, onTones, navigateToStatus }) {
  let manifest = [];
  let timer = null;
  // A round still in flight when the next tick comes (a huge config.json, a
  // host busy with a long command) makes that tick skip: rounds never pile
  // up behind each other, and the next one reads the newest files.
  let inFlight = false;
  // Whether this mount last lit the tray. The next mount assumes a normal
  // tray and only reports flips, so `releaseTray` puts it back.
  let trayLit = false;
  const subscribers = createSubscriberSet();

  async function readManifest() {
    try {
      const values = await bridge.runDaemon('profile-manifest');
      return Array.isArray(values) ? values : [];
    } catch {
      return [];
    }
  }

  function applyEffects(effects) {
    if (effects.recover) bridge.startCapture().catch(() => monitor.recoveryRejected());
    if (effects.navigateToStatus) {
      try {
        navigateToStatus();
      } catch {
        // Pre-positioning the hidden page is a courtesy.
      }
    }
    if (effects.trayAttention !== null) {
      trayLit = effects.trayAttention === true;
      bridge.setTrayAttention(trayLit).catch(() => {});
    }
    if (effects.toast) bridge.notifyDisconnected().catch(() => {});
  }

  async function poll() {
    if (inFlight) return;
    inFlight = true;
    try {
      await pollOnce();
    } finally {
      inFlight = false;
    }
  }

  async function pollOnce() {
    const needManifest = manifest.length === 0;
    const [status, config, manifestValues] = await Promise.all([
      bridge.readStatus().catch(() => null),
      bridge.readConfig().catch(() => null),
      needManifest ? readManifest() : [],
    ]);
    const first = firstValue(manifestValues);
    if (needManifest && first && Array.isArray(first.profiles) && first.profiles.length > 0) {
      manifest = first.profiles;
    }
    onRead(status, config, manifest);

    const { tones, effects } = monitor.poll(status, config);
    onTones(tones);
    applyEffects(effects);

    subscribers.publish(status, config);
  }

  return {
    /** Runs the first poll (not awaited) and starts the interval. */
    start() {
      void poll();
      timer = win.setInterval(() => void poll(), POLL_INTERVAL_MS);
    },
    /** Stops the interval; a poll in flight completes against the detached shell. */
    stop() {
      win.clearInterval(timer);
    },
    /** Puts a tray this mount lit back to normal (best-effort; the next mount relights it). */
    releaseTray() {
      if (!trayLit) return;
      trayLit = false;
      bridge.setTrayAttention(false).catch(() => {});
    },
    onStatus: subscribers.add,
    offStatus: subscribers.delete,
  };
}
