// Failures that leave a trace. The host, the daemon and the page's own checks
// fail with plain texts (a rejection of the bridge is always one): those are
// expected, and the caller shows them or goes on as its flow says. Anything
// else thrown (a TypeError, an Error from a broken assumption) is a fault in
// the page: it reaches reportFailure, which writes it to the console with the
// place it happened, so that it is never mistaken for an expected failure.

/** True for an expected failure: a plain text. */
export function isExpectedFailure(reason) {
  return typeof reason === 'string';
}

/** Writes a fault to the console with where it happened. */
export function reportFailure(where, error) {
  console.error(`[${where}]`, error);
}

/** Reports `reason` when it is a fault; an expected failure passes quietly. */
export function noteFailure(where, reason) {
  if (!isExpectedFailure(reason)) reportFailure(where, reason);
}

/**
 * A rejection handler for a call whose failure the caller goes on without:
 * it answers `fallback` for every failure, and reports the faults.
 */
export function failingTo(where, fallback) {
  return (reason) => {
    noteFailure(where, reason);
    return fallback;
  };
}
