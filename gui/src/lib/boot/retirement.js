// The guild server's retirement answer for this install, and what the boot
// does with it. Pure; the owner flag's storage is a parameter.

export const OWNER_FLAG_KEY = 'quorvane.owner-entitlement.v1';

/**
 * The boot's route for the server's `retirement-status` state and the cached
 * owner flag: {view: normal | retired | pair | waiting, cacheOwner, retry}.
 * Any state other than owner, retired or unpaired (a failed run included)
 * means the server could not be reached: a known owner keeps working and
 * re-checks; anyone else waits.
 */
export function decideRetirementRoute(remoteState, cachedOwner) {
  switch (remoteState) {
    case 'owner':
      return { view: 'normal', cacheOwner: true, retry: false };
    case 'retired':
      return { view: 'retired', cacheOwner: false, retry: false };
    case 'unpaired':
      return { view: 'pair', cacheOwner: false, retry: false };
    default:
      return cachedOwner === true
        ? { view: 'normal', cacheOwner: false, retry: true }
        : { view: 'waiting', cacheOwner: false, retry: true };
  }
}

/**
 * The owner flag kept in a storage with getItem/setItem/removeItem (the
 * page's local storage). Storage failures read as "not set" and are
 * otherwise ignored: the flag only spares a waiting screen while offline.
 */
export function createOwnerFlag(storage) {
  return {
    isSet() {
      try {
        return storage.getItem(OWNER_FLAG_KEY) === '1';
      } catch {
        return false;
      }
    },
    set() {
      try {
        storage.setItem(OWNER_FLAG_KEY, '1');
      } catch {
        // See above.
      }
    },
    clear() {
      try {
        storage.removeItem(OWNER_FLAG_KEY);
      } catch {
        // See above.
      }
    },
  };
}
