// The dashboard's one status poll, every 5 seconds while it is mounted, and
// the background effects each poll brings: a silent capture restart, the
// hidden page pre-positioned on Status, the tray's attention state on a flip
// and the disconnection notification. What happens is decided by the
// background monitor (dashboard-state); this only reads and applies. No
// effect shows, focuses or raises the window.

import { POLL_INTERVAL_MS } from './dashboard-state.js';
import { createSubscriberSet } from '../base/subscriber-set.js';
import { failingTo, noteFailure, reportFailure } from '../base/report-failure.js';

// Bridge calls that change neither status.json nor config.json; any other
// call (a daemon run, a config write, capture start or stop, pairing) may.
const LEAVES_FILES = new Set([
  'listModules', 'listAddonStatus', 'retirementStatus', 'readStatus', 'readConfig', 'readConfigForUpdate',
  'openUrl', 'showWindow', 'setTrayAttention', 'notifyDisconnected', 'notifyUpdateRecoveryFailed',
  'pickFolder', 'openFolder', 'revealItem', 'readLog', 'appVersion', 'isDevBuild',
  'saveDiagnosticsToDesktop', 'saveDiagnosticsViaDialog',
]);

/**
 * The bridge as the views and actions get it: each call that may change the
 * files runs `noteChange()` when it starts and again when it settles, so a
 * read taken while it ran is not handed out as current.
 */
export function bridgeNotingChanges(bridge, noteChange) {
  const watched = {};
  for (const [name, value] of Object.entries(bridge)) {
    if (typeof value !== 'function' || LEAVES_FILES.has(name)) {
      watched[name] = value;
      continue;
    }
    watched[name] = (...args) => {
      noteChange();
      const result = value(...args);
      Promise.resolve(result).then(noteChange, noteChange);
      return result;
    };
  }
  return watched;
}

/**
 * `onRead(status, config, manifest)` receives each read (null for an
 * unreadable file; the profile manifest rows, empty until known),
 * `onTones(tones)` the poll's alert tones, and `navigateToStatus()` is the
 * router's way to Status. Subscribers receive `(status, config)` after all
 * of that: the poll's own read, so a view showing them needs no read of its
 * own. `latestRead()` hands the same read to a view that opens or a check
 * that starts between rounds; after `noteChange()` (a call that may have
 * changed the files), or when the last read missed a file, it reads afresh.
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
  const subscribers = createSubscriberSet('status poll subscriber');
  // The files' last read and the count of possible changes it saw at its
  // start; the round in flight and the count it started with.
  let changes = 0;
  let last = null; // { status, config, changes }
  let round = null; // { read: Promise<{ status, config }>, changes }

  function readManifest() {
    return bridge.profileManifest().catch(failingTo('status poll: profile manifest', null));
  }

  function applyEffects(effects) {
    if (effects.recover) {
      bridge.startCapture().catch((error) => {
        noteFailure('status poll: start capture', error);
        monitor.recoveryRejected();
      });
    }
    if (effects.navigateToStatus) {
      try {
        navigateToStatus();
      } catch (error) {
        // Pre-positioning the hidden page is a courtesy, but a fault is said.
        reportFailure('status poll: go to Status', error);
      }
    }
    if (effects.trayAttention !== null) {
      trayLit = effects.trayAttention === true;
      bridge.setTrayAttention(trayLit).catch(failingTo('status poll: tray attention'));
    }
    if (effects.toast) bridge.notifyDisconnected().catch(failingTo('status poll: notification'));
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

  function readFiles() {
    return Promise.all([
      bridge.readStatus().catch(failingTo('status poll: read status', null)),
      bridge.readConfig().catch(failingTo('status poll: read config', null)),
    ]).then(([status, config]) => ({ status, config }));
  }

  async function pollOnce() {
    const needManifest = manifest.length === 0;
    const started = { read: readFiles(), changes };
    round = started;
    const [{ status, config }, manifestAnswer] = await Promise.all([
      started.read,
      needManifest ? readManifest() : null,
    ]);
    last = { status, config, changes: started.changes };
    if (round === started) round = null;
    if (needManifest && manifestAnswer && Array.isArray(manifestAnswer.profiles) && manifestAnswer.profiles.length > 0) {
      manifest = manifestAnswer.profiles;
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
      bridge.setTrayAttention(false).catch(failingTo('status poll: release tray'));
    },
    onStatus: subscribers.add,
    offStatus: subscribers.delete,
    /**
     * The status and config a round read since the last change, else a fresh
     * read of both. A read in which a file could not be read is not handed
     * out again: the file may be back (a daemon between two writes, a folder
     * being restored), and a view would otherwise show its absence until it
     * is opened again.
     */
    latestRead() {
      const whole = last && last.status !== null && last.config !== null;
      if (whole && last.changes === changes) return Promise.resolve({ status: last.status, config: last.config });
      if (round && round.changes === changes) return round.read;
      return readFiles();
    },
    /** Counts a call that may have changed the files: the reads before it are stale. */
    noteChange() {
      changes += 1;
    },
  };
}
