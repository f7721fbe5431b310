// Durable setup evidence: what status.json and config.json prove about a
// finished or begun setup. Only evidence that survives a restart and does
// not race the daemon at logon counts, so a missing or stale status.json
// never sends a set-up install back to the wizard. Pure; the readers and
// the sleep are parameters.

import { anyProfilePaired } from '../model/profiles.js';
import { isObject } from '../base/plain-values.js';
import { failingTo } from '../base/report-failure.js';

/** The wizard steps a finished setup has done, in order. */
const REQUIRED_STEPS = Object.freeze([
  'welcome',
  'detect-wow',
  'pair',
  'install-addons',
  'register-autostart',
]);

const SETUP_READ_RETRIES = 6;
const SETUP_READ_DELAY_MS = 350;

function isPresent(value) {
  return value !== undefined && value !== null && value !== '';
}

/**
 * Positive proof of a finished setup: config `paired`, a status
 * `daemonVersion`, or any profile entry paired.
 */
export function hasSetupProof(status, config) {
  return (
    (isObject(config) && Boolean(config.paired)) ||
    (isObject(status) && isPresent(status.daemonVersion)) ||
    anyProfilePaired(config)
  );
}

/** Evidence that setup began: a top-level `savedVariablesPath`. */
export function hasSetupStarted(config) {
  return isObject(config) && isPresent(config.savedVariablesPath);
}

function readOrNull(reader, where) {
  return Promise.resolve().then(reader).catch(failingTo(where, null));
}

const defaultSleep = (ms) => new Promise((resolve) => globalThis.setTimeout(resolve, ms));

/**
 * Reads status and config together until they prove a finished setup or the
 * retries are spent, and answers the last pair read. A bare
 * `savedVariablesPath` is not proof: the reads go on, so that a daemon
 * starting at the same moment can still write its evidence.
 */
export async function readSetupState({
  readStatus,
  readConfig,
  retries = SETUP_READ_RETRIES,
  delayMs = SETUP_READ_DELAY_MS,
  sleep = defaultSleep,
} = {}) {
  let spent = 0;
  for (;;) {
    const [status, config] = await Promise.all([
      readOrNull(readStatus, 'setup state: read status'),
      readOrNull(readConfig, 'setup state: read config'),
    ]);
    if (hasSetupProof(status, config) || spent >= retries) return { status, config };
    spent += 1;
    await sleep(delayMs);
  }
}

/** The wizard steps already done, judged from durable evidence. */
export function inferCompleted(status, config) {
  if (hasSetupProof(status, config)) return [...REQUIRED_STEPS];
  if (hasSetupStarted(config)) return ['welcome', 'detect-wow'];
  return [];
}
