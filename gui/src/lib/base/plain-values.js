// Checks on values read from files, the daemon and the host, shared by the
// page's modules.

/** True for a JSON object (not null, not a list). */
export function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** True for a text that is not empty (a path, an id, a folder). */
export function isNonEmptyText(value) {
  return typeof value === 'string' && value !== '';
}

/** The value when it is a non-empty string, else null. */
export function textOrNull(value) {
  return isNonEmptyText(value) ? value : null;
}

/** The error text of a rejection or exception: the host rejects with plain texts. */
export function errorText(reason) {
  if (typeof reason === 'string') return reason;
  if (reason && typeof reason.message === 'string') return reason.message;
  return String(reason);
}
