// Shorter health-alarm timings for the end-to-end tests. The host always
// loads the page without a query, so the product runs with the alarm's
// defaults; a test that drives the page reloads it with, for example,
// "?alarm-grace-ms=2000&alarm-sustain-ms=5000&alarm-recover-grace-ms=5000".
// Values can only shorten the defaults, never lengthen or disable the alarm,
// and anything malformed is ignored. Pure.

import { DEFAULT_GRACE_MS, DEFAULT_RECOVER_GRACE_MS, DEFAULT_SUSTAIN_MS } from './health-alarm.js';

const PARAMETERS = Object.freeze([
  ['alarm-grace-ms', 'graceMs', DEFAULT_GRACE_MS],
  ['alarm-sustain-ms', 'sustainMs', DEFAULT_SUSTAIN_MS],
  ['alarm-recover-grace-ms', 'recoverGraceMs', DEFAULT_RECOVER_GRACE_MS],
]);

/** The alarm options a location query asks for ({} for none). */
export function alarmTimingsFromQuery(search) {
  const params = new URLSearchParams(typeof search === 'string' ? search : '');
  const options = {};
  for (const [name, option, defaultMs] of PARAMETERS) {
    const raw = params.get(name);
    if (raw === null || !/^\d{1,9}$/.test(raw)) continue;
    const ms = Number(raw);
    if (ms <= defaultMs) options[option] = ms;
  }
  return options;
}
