// A set of callbacks that receive each new value (one or more arguments). A
// callback added twice is called once; a callback's failure never stops the
// publisher or the others.

export function createSubscriberSet() {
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
        } catch {
          // A subscriber's failure never stops the poll or the other subscribers.
        }
      }
    },
  };
}
