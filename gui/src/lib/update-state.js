// The dashboard's one update state, which the rail pip and the views render,
// and the installed version it reports. Pure.

/** The first non-empty version text, or "dev". */
export function firstKnownVersion(...candidates) {
  const found = candidates.find((value) => typeof value === 'string' && value.trim() !== '');
  return found ?? 'dev';
}

/** The update state of a build whose shell offers no updater. */
export function unsupportedUpdateState({ installed, isDev = false }) {
  return {
    kind: 'unsupported',
    installed,
    isDev: isDev === true,
    title: 'Updates aren’t available in this build',
    subtitle: 'This copy was built without the updater.',
    primaryLabel: null,
    notes: '',
    date: '',
  };
}

/** The update state before the first check. */
export function initialUpdateState() {
  return { kind: 'unknown', installed: '—', isDev: false };
}
