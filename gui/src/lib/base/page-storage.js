// The page's local storage, looked up at each use. Access may be refused
// (the web view's storage can be disabled or full): every operation may
// throw, and the callers treat a failure as "nothing stored".

export const pageStorage = Object.freeze({
  getItem: (key) => globalThis.localStorage.getItem(key),
  setItem: (key, value) => globalThis.localStorage.setItem(key, value),
  removeItem: (key) => globalThis.localStorage.removeItem(key),
});
