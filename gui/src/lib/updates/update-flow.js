// The order of an update and the proof that it came back up. An update
// remembers the version the next process is expected to run, downloads and
// installs it, stops the old capture daemon and relaunches; the old daemon is
// stopped strictly before the relaunch, because an old and a new daemon side
// by side race on the same temporary status file. After the relaunch the new
// process waits for status.json to report the new daemon version and every
// configured Classic Era account connected. Every dependency is injected, so
// this runs without the shell. Pure.

import { accountRows } from '../model/account-status.js';
import { CLASSIC_ERA } from '../model/profiles.js';
import { noteFailure, reportFailure } from '../base/report-failure.js';

/** The local-storage key of the pending-update record. */
export const PENDING_UPDATE_KEY = 'quorvane:pending-update-version:v1';

const VERIFY_SLEEP_MS = 1000;
const VERIFY_ATTEMPTS = 60;
const MAX_VERIFY_ATTEMPTS = 120;

const VERSION_RULE = /^\d+\.\d+\.\d+(?:[-+][0-9A-Za-z.-]+)?$/;

/**
 * The version text, trimmed, when it has the form of a release version
 * (0.2.69, 1.10.0-beta.2, 0.3.0+build5); otherwise null.
 */
export function validUpdateVersion(value) {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return VERSION_RULE.test(trimmed) ? trimmed : null;
}

/** Stores the expected version; false for a bad version, no storage or a refused write. */
export function rememberPendingUpdate(storage, version) {
  const valid = validUpdateVersion(version);
  if (valid === null || !storage) return false;
  try {
    storage.setItem(PENDING_UPDATE_KEY, valid);
    return true;
  } catch {
    return false;
  }
}

/** The stored expected version when it passes the version rule, else null. */
export function pendingUpdateVersion(storage) {
  if (!storage) return null;
  try {
    return validUpdateVersion(storage.getItem(PENDING_UPDATE_KEY));
  } catch {
    return null;
  }
}

/** Removes the record; a storage failure is ignored. */
export function clearPendingUpdate(storage) {
  if (!storage) return;
  try {
    storage.removeItem(PENDING_UPDATE_KEY);
  } catch {
    // Nothing to do: the next verification reads whatever is left.
  }
}

/**
 * True when every configured Classic Era account has a reported slice that
 * is connected; true when no Classic Era account is configured.
 */
export function configuredEraAccountsConnected(status, config) {
  return accountRows(config, status, CLASSIC_ERA).every((row) => row.slice !== null && row.slice.connected === true);
}

function boundedAttempts(attempts) {
  if (attempts === undefined) return VERIFY_ATTEMPTS;
  if (typeof attempts !== 'number' || !Number.isFinite(attempts)) return 1;
  return Math.min(MAX_VERIFY_ATTEMPTS, Math.max(1, Math.floor(attempts)));
}

const defaultSleep = () => new Promise((resolve) => { setTimeout(resolve, VERIFY_SLEEP_MS); });

async function readBoth(readStatus, readConfig) {
  try {
    const [status, config] = await Promise.all([readStatus(), readConfig()]);
    return { status, config };
  } catch (error) {
    // The new daemon may be between two atomic writes: try again next time.
    noteFailure('update verify: read files', error);
    return { status: null, config: null };
  }
}

/**
 * Waits for the relaunched install to prove itself: { ok: true, status } once
 * status.json reports the expected daemon version and every configured
 * Classic Era account connected, else { ok: false } after the last attempt
 * (1 to 120, default 60, one `sleep` apart).
 */
export async function waitForInstalledUpdate({
  expectedVersion,
  startCapture,
  readStatus,
  readConfig,
  sleep = defaultSleep,
  attempts,
}) {
  const expected = validUpdateVersion(expectedVersion);
  if (expected === null) return { ok: false };
  if (typeof startCapture === 'function') {
    try {
      await startCapture();
    } catch (error) {
      // The daemon may come up by itself all the same (its autostart entry).
      noteFailure('update verify: start capture', error);
    }
  }
  const total = boundedAttempts(attempts);
  for (let attempt = 1; attempt <= total; attempt += 1) {
    const { status, config } = await readBoth(readStatus, readConfig);
    const version = status && typeof status.daemonVersion === 'string' ? status.daemonVersion.trim() : null;
    if (version === expected && configuredEraAccountsConnected(status, config)) return { ok: true, status };
    if (attempt < total) await sleep();
  }
  return { ok: false };
}

async function quietly(operation, ...args) {
  if (typeof operation !== 'function') return;
  try {
    await operation(...args);
  } catch (error) {
    // Best-effort by design; see the callers.
    noteFailure(`update: ${operation.name || 'step'}`, error);
  }
}

/** Steps 1 and 2 of both paths: remember, then download and install. */
async function rememberAndInstall({ downloadAndInstall, expectedVersion, rememberPending, clearPending }, onProgress) {
  const version = validUpdateVersion(expectedVersion);
  if (version !== null) await quietly(rememberPending, version);
  try {
    await (onProgress === undefined ? downloadAndInstall() : downloadAndInstall(onProgress));
  } catch (error) {
    // Nothing was installed: no verification for a version that never came.
    await quietly(clearPending);
    throw error;
  }
}

/** Stops the old daemon (a failure must not strand the install), then relaunches. */
async function stopThenRelaunch({ stopCapture, relaunch }, beforeRelaunch = () => {}) {
  await quietly(stopCapture);
  beforeRelaunch();
  if (typeof relaunch === 'function') await relaunch();
}

/**
 * The silent update: remember, download and install, stop capture,
 * relaunch. A failed download or install clears the record and rejects with
 * its error; a failed relaunch rejects.
 */
export async function runAutoUpdate(deps) {
  await rememberAndInstall(deps);
  await stopThenRelaunch(deps);
}

/**
 * The visible update: the same order, reporting the stages `downloading`,
 * `installing` and `restarting`, with the raw download events passed to
 * `onProgress` unchanged. A failed download reports no further stage.
 */
export async function runManualUpdate(deps) {
  const report = (stage) => {
    try {
      deps.onStage?.(stage);
    } catch (error) {
      // Showing a stage never changes the order of an update.
      reportFailure('update: show stage', error);
    }
  };
  const onProgress = typeof deps.onProgress === 'function' ? deps.onProgress : undefined;
  report('downloading');
  await rememberAndInstall(deps, onProgress);
  report('installing');
  await stopThenRelaunch(deps, () => report('restarting'));
}
