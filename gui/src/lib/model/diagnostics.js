// The diagnostics report: a plain-text summary (health, accounts, module
// evidence) followed by the raw data files and the tails of the three
// daemon logs, built to be handed to an officer. Because it is shared, no
// credential may leave in it: every field whose name marks a credential is
// masked, and every value found in such a field is masked wherever else it
// appears in the text, log tails included. Pure: the time comes in `meta`.

import { accountRows } from './account-status.js';
import { ANNIVERSARY, CLASSIC_ERA, profileLabel } from './profiles.js';
import { formatStatus, moduleLabel } from './status-format.js';
import { isObject } from '../base/plain-values.js';

export const REDACTED = '<redacted>';
const TAIL_LINES = 100;
const REPORT_TITLE = 'Quorvane Zevovevor - diagnostics';

// A credential field: its name holds one of these, in any letter case.
const CREDENTIAL_NAME = /bearer|token|secret|password|passwd|auth|credential|cookie|api[_-]?key/i;

// Values this short carry no secret worth hunting through free text for
// (and would mask ordinary words); they are still masked in their fields.
const MIN_SECRET_LENGTH = 4;

// Field names repeat across hundreds of accounts: each is judged once.
const credentialNames = new Map();

/** Whether a field name marks a credential. */
function isCredentialName(name) {
  let known = credentialNames.get(name);
  if (known === undefined) {
    known = CREDENTIAL_NAME.test(name);
    if (credentialNames.size < 4096) credentialNames.set(name, known);
  }
  return known;
}

function collectStrings(value, into) {
  if (typeof value === 'string') {
    if (value.trim().length >= MIN_SECRET_LENGTH) into.add(value);
  } else if (typeof value === 'number' && Number.isFinite(value)) {
    const digits = String(value);
    if (digits.length >= MIN_SECRET_LENGTH + 2) into.add(digits);
  } else if (Array.isArray(value)) {
    for (const item of value) collectStrings(item, into);
  } else if (isObject(value)) {
    for (const key of Object.keys(value)) collectStrings(value[key], into);
  }
}

function redact(value) {
  if (Array.isArray(value)) return value.map(redact);
  if (!isObject(value)) return value;
  const copy = {};
  for (const key of Object.keys(value)) copy[key] = isCredentialName(key) ? REDACTED : redact(value[key]);
  return copy;
}

/**
 * A deep copy in which the value of every credential field (object or list
 * included) is "<redacted>". The input is never changed.
 */
export function redactSecrets(value) {
  return redact(value);
}

/**
 * The masked form of a value for the report, which only reads it: parts
 * without a credential field are shared with the input rather than copied
 * (hundreds of account slices usually have none). Every string found in a
 * credential field is added to `secrets`. The input is never changed.
 */
function maskedView(value, secrets) {
  if (Array.isArray(value)) {
    let copy = null;
    for (let i = 0; i < value.length; i += 1) {
      const masked = maskedView(value[i], secrets);
      if (masked !== value[i]) {
        copy ??= value.slice();
        copy[i] = masked;
      }
    }
    return copy ?? value;
  }
  if (!isObject(value)) return value;
  let copy = null;
  // Data read from JSON: every enumerable key is the object's own.
  for (const key in value) {
    const field = value[key];
    let masked;
    if (isCredentialName(key)) {
      collectStrings(field, secrets);
      masked = REDACTED;
    } else {
      masked = maskedView(field, secrets);
    }
    if (masked !== field) {
      copy ??= { ...value };
      copy[key] = masked;
    }
  }
  return copy ?? value;
}

/**
 * A masker for free text: every occurrence of each secret value (as is and
 * in its JSON-escaped form) becomes "<redacted>". Longer values go first,
 * so a secret that starts with another is masked whole.
 */
export function createSecretMasker(secrets) {
  const forms = new Set();
  for (const secret of secrets) {
    forms.add(secret);
    forms.add(JSON.stringify(secret).slice(1, -1));
  }
  const ordered = [...forms].sort((a, b) => b.length - a.length);
  return (text) => {
    // Most secrets appear only in their own (already masked) fields: a
    // plain search finds the few that need a replace.
    let masked = text;
    for (const form of ordered) {
      if (masked.includes(form)) masked = masked.split(form).join(REDACTED);
    }
    return masked;
  };
}

/**
 * The last `n` lines of a text: trailing line breaks dropped, lines split at
 * line feeds (a carriage return before one is dropped too), joined with line
 * feeds. Empty for an empty or missing text. Reads only the tail of a long
 * text.
 */
export function tailLines(text, n = TAIL_LINES) {
  if (typeof text !== 'string' || text === '' || !(n > 0)) return '';
  let end = text.length;
  while (end > 0 && (text.charCodeAt(end - 1) === 10 || text.charCodeAt(end - 1) === 13)) end -= 1;
  if (end === 0) return '';
  let start = 0;
  let pos = end;
  for (let kept = 0; kept < n; kept += 1) {
    const feed = pos > 0 ? text.lastIndexOf('\n', pos - 1) : -1;
    if (feed < 0) {
      start = 0;
      break;
    }
    start = feed + 1;
    pos = feed;
  }
  const cut = text.slice(start, end);
  return cut.includes('\r') ? cut.replace(/\r\n/g, '\n') : cut;
}

function isTimePoint(value) {
  return value instanceof Date && Number.isFinite(value.getTime());
}

function plainText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  if (value === undefined) return 'undefined';
  return JSON.stringify(value);
}

function present(value) {
  return value !== undefined && value !== null;
}

/** The report's order of profiles: the two known ones, then config's, then status's. */
function reportProfiles(config, status) {
  const ids = [ANNIVERSARY, CLASSIC_ERA];
  if (isObject(config) && isObject(config.profiles)) ids.push(...Object.keys(config.profiles));
  if (isObject(status) && isObject(status.profiles)) ids.push(...Object.keys(status.profiles));
  return [...new Set(ids)];
}

/** The state of one module's evidence. */
function moduleState(name, evidence) {
  if (name === 'crafting' && evidence.phase === 'generated_courier' && evidence.deliveryState === 'courier_written') {
    return 'courier written (WoW acceptance unconfirmed)';
  }
  if (evidence.healthy === true) return 'healthy';
  if (evidence.healthy === false) return 'degraded';
  return 'pending';
}

/** The details of one module's evidence, in report order. */
function moduleDetails(evidence) {
  const details = [];
  if (present(evidence.sourceRevision)) details.push(`revision=${plainText(evidence.sourceRevision)}`);
  if (present(evidence.cursor)) details.push(`cursor=${plainText(evidence.cursor)}`);
  if (present(evidence.digest)) details.push(`digest=${plainText(evidence.digest)}`);
  if (present(evidence.checkpointStatus)) details.push(`checkpoint=${plainText(evidence.checkpointStatus)}`);
  if (present(evidence.terminalCheckpointStatus)) {
    details.push(`terminal=${plainText(evidence.terminalCheckpointStatus)}`);
  }
  const lastError = evidence.lastError;
  if (isObject(lastError)) {
    const code = present(lastError.code) && lastError.code !== '' ? plainText(lastError.code) : 'error';
    details.push(present(lastError.message) && lastError.message !== ''
      ? `error=${code}: ${plainText(lastError.message)}`
      : `error=${code}`);
  } else if (present(lastError) && lastError !== false && lastError !== '') {
    details.push(`error=error: ${plainText(lastError)}`);
  }
  if (present(evidence.retryDelayMs)) details.push(`retry=${plainText(evidence.retryDelayMs)}ms`);
  return details;
}

function accountState(account) {
  if (isObject(account) && account.healthy === true) return 'healthy';
  if (isObject(account) && account.healthy === false) return 'degraded';
  return 'pending';
}

function accountsBlock(config, status) {
  const lines = ['=== accounts ==='];
  for (const profile of reportProfiles(config, status)) {
    const rows = accountRows(config, status, profile);
    if (rows.length === 0) continue;
    lines.push(`-- ${profileLabel(profile)} --`);
    for (const row of rows) {
      const slice = row.slice; // taken from the masked status
      let line = `  ${row.isPrimary ? '[primary] ' : ''}Account ${row.statusKey || row.key}: `;
      line += slice ? (slice.connected ? 'connected' : 'disconnected') : 'not yet reported';
      if (slice && slice.lastError) line += ` error=${plainText(slice.lastError)}`;
      const events = slice && present(slice.eventsSyncedTotal) ? plainText(slice.eventsSyncedTotal) : '0';
      lines.push(`${line} · events=${events}`);
    }
  }
  if (lines.length === 1) lines.push('(no configured accounts)');
  return lines;
}

function modulesBlock(status) {
  const lines = ['=== modules ==='];
  const profiles = isObject(status) && isObject(status.profiles) ? status.profiles : {};
  for (const profile of Object.keys(profiles)) {
    const entry = profiles[profile];
    if (!isObject(entry) || !isObject(entry.modules)) continue;
    lines.push(`-- ${profileLabel(profile)} --`);
    for (const name of Object.keys(entry.modules)) {
      const evidence = entry.modules[name];
      if (!isObject(evidence)) continue;
      const details = moduleDetails(evidence);
      lines.push(`  ${moduleLabel(name)}: ${moduleState(name, evidence)}${details.length ? ` · ${details.join(' · ')}` : ''}`);
      if (isObject(evidence.accounts)) {
        for (const account of Object.keys(evidence.accounts)) {
          lines.push(`    Account ${account}: ${accountState(evidence.accounts[account])}`);
        }
      }
    }
  }
  if (lines.length === 1) lines.push('(no module evidence)');
  return lines;
}

function logBlock(title, text, readError) {
  if (typeof text !== 'string') {
    const lines = [`=== ${title} ===`, '(not found)'];
    if (typeof readError === 'string' && readError !== '') lines.push(`read_log: ${readError}`);
    return lines;
  }
  const tail = tailLines(text);
  return [`=== ${title} ===`, tail === '' ? '(empty)' : tail];
}

/**
 * The report text. Inputs: `status` and `config` (objects or null), the
 * three log texts (null when unreadable), and `meta` with `appVersion`,
 * `os`, `now` (a Date) and, optionally, `logErrors` (log name to the text
 * of its read failure).
 */
export function buildDiagnosticsReport({ status, config, superviseLog, startCaptureLog, daemonLog, meta } = {}) {
  const info = isObject(meta) ? meta : {};
  const now = isTimePoint(info.now) ? info.now : new Date();
  const secrets = new Set();
  const maskedStatus = isObject(status) ? maskedView(status, secrets) : null;
  const maskedConfig = isObject(config) ? maskedView(config, secrets) : null;
  const formatted = formatStatus(maskedStatus, { nowSec: Math.floor(now.getTime() / 1000) });
  const appVersion = typeof info.appVersion === 'string' && info.appVersion !== '' ? info.appVersion : formatted.daemonVersion;
  const os = typeof info.os === 'string' && info.os !== '' ? info.os : 'unknown';
  const logErrors = isObject(info.logErrors) ? info.logErrors : {};

  const blocks = [
    [
      REPORT_TITLE,
      `Generated: ${now.toISOString()}`,
      `App version: ${appVersion}`,
      `Daemon version: ${formatted.daemonVersion}`,
      `OS: ${os}`,
    ],
    [
      '=== health ===',
      `Health: ${formatted.badge}`,
      `Last sync: ${formatted.lastSync}`,
      `Events synced: ${formatted.events}`,
      `Addon version: ${formatted.addonVersion}`,
      `Last error: ${formatted.error ?? '(none)'}`,
    ],
    accountsBlock(maskedConfig, maskedStatus),
    modulesBlock(maskedStatus),
    ['=== status.json ===', maskedStatus ? JSON.stringify(maskedStatus, null, 2) : '(none)'],
    ['=== config.json ===', maskedConfig ? JSON.stringify(maskedConfig, null, 2) : '(none)'],
    logBlock('supervise.log', superviseLog, logErrors['supervise.log']),
    logBlock('start_capture.log', startCaptureLog, logErrors['start_capture.log']),
    logBlock('daemon.log', daemonLog, logErrors['daemon.log']),
  ];
  const text = `${blocks.map((lines) => lines.join('\n')).join('\n\n')}\n`;
  return createSecretMasker(secrets)(text);
}
