// A set of callbacks that receive each new value (one or more arguments). A
// callback added twice is called once; a callback's failure never stops the
// publisher or the others, and is reported (a subscriber has no failure to
// expect: whatever it throws is a fault).

import { reportFailure } from './report-failure.js';

export function createSubscriberSet(where = 'subscriber') {
  const callbacks = new Set();
  return {
    add(callback) {
      callbacks.add(callback);
    },
    delete(callback) {
      callbacks.delete(callback);
    },
    publish(...values) {
      for (const callback of [...callbacks]) {
        try {
          callback(...values);
        } catch (error) {
          reportFailure(where, error);
        }
      }
    },
  };
}
