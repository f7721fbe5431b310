// How long the page's property tests run, and the cases they replay first.
//
// The test command runs each property a few hundred times (seconds). The fuzz
// command (scripts/fuzz.sh) sets QZ_PROPERTY_SECONDS and runs each one for
// that long instead. Every case a run once found is kept in
// regressions/<file>.json under the property's name and replayed first, so
// a mended fault stays mended.
import { readFileSync } from 'node:fs';

import fc from 'fast-check';

const DEFAULT_RUNS = 400;

function regressionsOf(file) {
  const path = new URL(`./regressions/${file}.json`, import.meta.url);
  return JSON.parse(readFileSync(path, 'utf8'));
}

/** fast-check options for one property: its kept cases, and its run budget. */
export function runOptions(file, property) {
  const kept = regressionsOf(file)[property] ?? [];
  const seconds = Number(process.env.QZ_PROPERTY_SECONDS);
  const budget = Number.isFinite(seconds) && seconds > 0
    ? { numRuns: Number.MAX_SAFE_INTEGER, interruptAfterTimeLimit: seconds * 1000, markInterruptAsFailure: false }
    : { numRuns: DEFAULT_RUNS };
  return { ...budget, examples: kept };
}

/** Asserts a property with its kept cases and budget (throws the counterexample). */
export function checkProperty(file, property, arbitraries, predicate) {
  fc.assert(fc.property(...arbitraries, predicate), runOptions(file, property));
}
