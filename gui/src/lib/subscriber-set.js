// A set of callbacks that receive each new value. A callback added twice is
// called once; a callback's failure never stops the publisher or the others.

export function createSubscriberSet() {
  const callbacks = new Set();
  return {
    add(callback) {
      callbacks.add(callback);
    },
    delete(callback) {
      callbacks.delete(callback);
    },
    publish(value) {
      for (const callback of [...callbacks]) {
        try {
          callback(value);
        } catch {
          // A subscriber's failure never stops the poll or the other subscribers.
        }
      }
    },
  };
}
