// The dashboard shell's decisions, apart from its wiring: what one status
// poll makes happen in the background, the tab strip's buttons and the
// keyboard shortcuts. Pure; the clock, the alarm and the
// signal are parameters.

import { deriveAlertTones } from '../model/account-status.js';
import { calmTones, isStartSettling } from '../model/start-grace.js';
import { VIEW_IDS } from './view-table.js';

export const POLL_INTERVAL_MS = 5000;

// What the rail's Status dot says in words, by tone: a screen reader hears
// the state the dot shows in colour.
const STATUS_TONE_WORDS = Object.freeze({
  ok: 'connected',
  warn: 'needs attention',
  err: 'problem',
  idle: 'offline',
});

/**
 * Where a key moves focus in a strip of `count` tabs from index `at`: the
 * arrows step and wrap round, Home and End go to the ends. Null for any
 * other key.
 */
export function tabKeyTarget(key, at, count) {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowRight': return (at + 1) % count;
    case 'ArrowLeft': return (at - 1 + count) % count;
    case 'Home': return 0;
    case 'End': return count - 1;
    default: return null;
  }
}

/**
 * The accessible names of the rail items whose look carries a state: the
 * Status dot's tone and the Updates pip. Other items keep their label.
 */
export function railItemName(label, { tone = null, updateAvailable = null } = {}) {
  const words = tone !== null ? STATUS_TONE_WORDS[tone] : updateAvailable === true ? 'update available' : null;
  return words ? `${label}: ${words}` : label;
}
export const TOAST_MS = 4200;

/**
 * The background effects of one poll. It has no field that shows, focuses,
 * restores or raises the window: a background problem only restarts capture
 * silently, pre-positions the hidden page on Status, lights the tray and
 * posts a notification.
 */
export function deriveBackgroundEffects({ act, sig } = {}) {
  return {
    recover: act?.recover === true,
    navigateToStatus: act?.popup === true,
    trayAttention: sig?.trayChanged === true ? sig.trayAttention === true : null,
    toast: sig?.toast === true,
  };
}

/**
 * What the poll derives from each status and config read: the alert tones,
 * the alarm's and the signal's steps and their effects. Holds the
 * recovery-threw flag between polls: a rejected silent restart is reported
 * to the alarm by the next poll, and an `ok` alarm tone clears it.
 * `startGrace()` gives the program's own last capture start
 * ({ startedAtMs, graceMs }, start-grace): while it settles, the dot and
 * the tray get calm tones (`settling` says so).
 */
export function createBackgroundMonitor({ alarm, signal, now = Date.now, startGrace = () => ({ startedAtMs: null }) }) {
  let recoveryThrew = false;
  return {
    poll(status, config) {
      const atMs = now();
      const real = deriveAlertTones(status, config, { nowSec: Math.floor(atMs / 1000) });
      const settling = isStartSettling(startGrace(), status, real, atMs);
      const tones = settling ? calmTones(real) : real;
      if (tones.alarmTone === 'ok') recoveryThrew = false;
      const act = alarm.step(
        {
          tone: tones.alarmTone,
          paired: Boolean(config && typeof config === 'object' && config.paired),
          lastError: tones.alarmError,
          recoveryThrew,
        },
        atMs,
      );
      const sig = signal.step({ dotTone: tones.attentionTone, popup: act.popup }, atMs);
      return { tones, settling, effects: deriveBackgroundEffects({ act, sig }) };
    },
    recoveryRejected() {
      recoveryThrew = true;
    },
    recoveryThrew: () => recoveryThrew,
  };
}

/** The route a key press asks for (Ctrl or Command with 1 to 5), or null. */
export function shortcutRoute({ key, ctrlKey = false, metaKey = false } = {}) {
  if (!ctrlKey && !metaKey) return null;
  if (typeof key !== 'string' || !/^[1-9]$/.test(key)) return null;
  return VIEW_IDS[Number(key) - 1] ?? null;
}

/**
 * Whether two states of the tab strip ({ tabs, selected }, or null before
 * the first draw) are drawn alike: the strip is rebuilt only when they
 * differ. Compared field by field, as every poll asks, with nothing built.
 */
export function sameTabStrip(a, b) {
  if (a === null || b === null) return a === b;
  if (a.selected !== b.selected || a.tabs.length !== b.tabs.length) return false;
  return a.tabs.every((tab, i) => {
    const other = b.tabs[i];
    return tab.id === other.id && tab.label === other.label && tab.configured === other.configured;
  });
}

/** How one profile tab is drawn. */
export function tabButtonModel(tab, selected) {
  const on = tab.id === selected;
  const classes = ['hd-tab'];
  if (on) classes.push('on');
  if (!tab.configured) classes.push('hd-tab-add');
  return {
    className: classes.join(' '),
    selected: on,
    profile: tab.id,
    title: tab.configured ? tab.label : `Set up ${tab.label}`,
    text: tab.configured ? tab.label : `+ ${tab.label}`,
  };
}
