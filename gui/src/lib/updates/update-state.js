// The dashboard's one update state, which the rail pip and the views render:
// which version is installed, which is the latest, and what the member can
// do about it. Pure.

import { describeUpdateFailure } from './update-failure.js';

const UPDATE_TEXTS = Object.freeze({
  unsupportedTitle: 'Updates aren’t available in this build',
  unsupportedSubtitle: 'This copy was built without the updater.',
  checkingTitle: 'Checking for updates…',
  errorTitle: 'Couldn’t check for updates',
  devTitle: 'Developer build',
  devSubtitleNoLatest: 'Updates aren’t auto-installed in dev builds.',
  availableSubtitle: 'Zevovevor restarts automatically when it finishes.',
  upToDateTitle: 'You’re up to date',
  checkAgain: 'Check again',
  tryAgain: 'Try again',
  updateNow: 'Update now',
});

/** The first non-empty version text, or "dev". */
export function firstKnownVersion(...candidates) {
  const found = candidates.find((value) => typeof value === 'string' && value.trim() !== '');
  return found ?? 'dev';
}

/** One part of a version as a number: its leading decimal digits, else 0. */
function versionPart(part) {
  const digits = /^\d+/.exec(part);
  return digits ? Number.parseInt(digits[0], 10) : 0;
}

/**
 * Compares two version texts part by part ("0.2.10" is newer than "0.2.9";
 * "1.0" equals "1.0.0"). Answers a negative number, 0 or a positive number
 * as `a` is older than, equal to or newer than `b`.
 */
export function compareVersions(a, b) {
  const left = String(a ?? '').split('.');
  const right = String(b ?? '').split('.');
  const length = Math.max(left.length, right.length);
  for (let i = 0; i < length; i += 1) {
    const diff = versionPart(left[i] ?? '') - versionPart(right[i] ?? '');
    if (diff !== 0) return diff < 0 ? -1 : 1;
  }
  return 0;
}

function isKnownVersion(value) {
  return typeof value === 'string' && value.trim() !== '';
}

/**
 * The update state from what is known; the first matching kind wins:
 * `unsupported`, `checking`, `error`, `dev`, `available`, `up-to-date`.
 * `latest` is carried on `error`, `dev`, `available` and `up-to-date`;
 * `installed` and `isDev` on every kind. An `error` says what went wrong
 * in the member's words (`subtitle`) and keeps the updater's own text as
 * `details`.
 */
export function deriveUpdateState({
  installed,
  latest = null,
  checking = false,
  error = '',
  supported = true,
  isDev = false,
} = {}) {
  const base = { installed, isDev: isDev === true };
  const known = isKnownVersion(latest) ? latest : null;
  if (supported === false) {
    return {
      ...base,
      kind: 'unsupported',
      title: UPDATE_TEXTS.unsupportedTitle,
      subtitle: UPDATE_TEXTS.unsupportedSubtitle,
      primaryLabel: null,
    };
  }
  if (checking === true) {
    return { ...base, kind: 'checking', title: UPDATE_TEXTS.checkingTitle, subtitle: '', primaryLabel: UPDATE_TEXTS.checkAgain };
  }
  const errorMessage = typeof error === 'string' ? error : String(error ?? '');
  if (errorMessage !== '') {
    const failure = describeUpdateFailure(errorMessage);
    return {
      ...base,
      kind: 'error',
      latest: known,
      title: UPDATE_TEXTS.errorTitle,
      subtitle: failure.sentence,
      details: failure.details,
      primaryLabel: UPDATE_TEXTS.tryAgain,
    };
  }
  if (isDev === true) {
    return {
      ...base,
      kind: 'dev',
      latest: known,
      title: UPDATE_TEXTS.devTitle,
      subtitle: known ? `Updates aren’t auto-installed here · latest v${known}` : UPDATE_TEXTS.devSubtitleNoLatest,
      primaryLabel: UPDATE_TEXTS.checkAgain,
    };
  }
  if (known && compareVersions(known, installed) > 0) {
    return {
      ...base,
      kind: 'available',
      latest: known,
      title: `Update available — v${known}`,
      subtitle: UPDATE_TEXTS.availableSubtitle,
      primaryLabel: UPDATE_TEXTS.updateNow,
    };
  }
  return {
    ...base,
    kind: 'up-to-date',
    latest: known,
    title: UPDATE_TEXTS.upToDateTitle,
    subtitle: '',
    primaryLabel: UPDATE_TEXTS.checkAgain,
  };
}

/** The update state of a build whose shell offers no updater. */
export function unsupportedUpdateState({ installed, isDev = false }) {
  return { ...deriveUpdateState({ installed, isDev, supported: false }), notes: '', date: '' };
}

/** The update state before the first check. */
export function initialUpdateState() {
  return { kind: 'unknown', installed: '—', isDev: false };
}
