// The built-in release history behind the Updates view's "What's new" list,
// newest first, and how much of it is shown. Nothing is fetched at run time:
// a new entry is added here at every release. Pure.

export const COLLAPSED_LIMIT = 5;
export const EXPANDED_LIMIT = 10;

const entry = (version, date, ...highlights) => Object.freeze({ version, date, highlights: Object.freeze(highlights) });

export const CHANGELOG = Object.freeze([
  entry('0.2.69', '2026-08-11',
    'The Updates page shows the installed and the latest version side by side, with the notes of a pending update.',
    'The tray, Status and Updates share one update check, so they never disagree.'),
  entry('0.2.68', '2026-08-09',
    'Add Classic Era watches every account of every install it finds, not just the first one.'),
  entry('0.2.67', '2026-08-06',
    'Reconnect restarts capture in place before asking you to link again.',
    'Linking buttons always name the game they link.'),
  entry('0.2.66', '2026-08-04',
    'Quit now fully closes Zevovevor and stops syncing until you launch it again.',
    'Ships alongside the World Buff schedule repair so normal posting edits keep syncing.'),
  entry('0.2.65', '2026-08-03',
    'Diagnostics reports hide pairing tokens and server secrets before they are saved.'),
  entry('0.2.64', '2026-08-01',
    'Game tabs show which game needs attention at a glance.'),
  entry('0.2.63', '2026-07-31',
    'Settings shows the update channel you are on and lets you switch to beta.'),
  entry('0.2.62', '2026-07-30',
    'The tray icon changes when capture needs a look, and changes back once it recovers.'),
  entry('0.2.61', '2026-07-30',
    'Fixed a false disconnection when the window opened while the daemon was writing its status.'),
  entry('0.2.60', '2026-07-29',
    'Repairing the game folder now covers every supported game and account in one go.'),
  entry('0.2.59', '2026-07-29',
    'The Modules page explains what each add-on module captures before you switch it on.'),
  entry('0.2.58', '2026-07-28',
    'Pairing codes copy with one click.'),
  entry('0.2.57', '2026-07-28',
    'Relaunches automatically after signed Windows updates instead of staying closed.',
    'Verifies the installed daemon and every configured Classic Era account reconnect before clearing update recovery.',
    'Uses tray and toast attention without showing or focusing the window.',
    'Keeps the permanent Core, Crafting, and World Buff Zevovevor couriers unchanged.'),
  entry('0.2.56', '2026-07-26',
    'A linked PC starts straight to the tray, without a setup screen.'),
  entry('0.2.55', '2026-07-25',
    'The Accounts card lists every watched account with its own health.'),
  entry('0.2.54', '2026-07-23',
    'A connection that has gone quiet for ten minutes is flagged as stale.'),
  entry('0.2.53', '2026-07-22',
    'Uninstall checks the registered uninstaller before removing anything.'),
  entry('0.2.52', '2026-07-20',
    'Lost-connection notifications come at most once every 15 minutes.'),
  entry('0.2.50', '2026-07-19',
    'Classic Era gets its own tab beside Anniversary.'),
  entry('0.2.49', '2026-07-18',
    'The Status page counts synced events up as they arrive.'),
  entry('0.2.48', '2026-07-16',
    'Accounts whose add-on has never run are prepared for you during setup.'),
  entry('0.2.47', '2026-07-15',
    'Ctrl+1 to Ctrl+5 switch between the dashboard pages.'),
  entry('0.2.46', '2026-07-14',
    'Pick the WoW folder by hand when it is installed somewhere unusual.'),
  entry('0.2.45', '2026-07-12',
    'Save diagnostics straight to the Desktop or to a folder you choose.'),
  entry('0.2.44', '2026-07-11',
    'Updates now show real progress: percent complete, download size, and speed instead of a static spinner'),
  entry('0.2.43', '2026-07-10',
    'Closing the window keeps the companion running in the tray.'),
  entry('0.2.42', '2026-07-09',
    'Setup remembers where it stopped and picks up at the linking step.'),
  entry('0.2.41', '2026-07-08',
    'Capture starts again by itself when you log on to Windows.'),
  entry('0.2.40', '2026-07-07',
    'The add-ons are installed for you at the end of setup.'),
  entry('0.2.39', '2026-07-06',
    'When the guild server cannot be reached, the companion says so and keeps trying.'),
  entry('0.2.38', '2026-07-05',
    'Launching the companion again opens the running one instead of a second copy.'),
  entry('0.2.37', '2026-07-04',
    'Daemon errors are shown as they are, with a one-click diagnostics save beside them.'),
  entry('0.2.36', '2026-07-04',
    'A smaller download: the companion ships only the files it needs.'),
  entry('0.2.35', '2026-07-03',
    'Auto-reconnect reliability: the companion heals wedged connections itself'),
]);

/**
 * The first `limit` entries, each with `isInstalled`: the installed version
 * is not empty and equals the entry's version.
 */
export function changelogForDisplay(installedVersion, entries = CHANGELOG, limit = COLLAPSED_LIMIT) {
  const list = Array.isArray(entries) ? entries : [];
  const installed = typeof installedVersion === 'string' ? installedVersion : '';
  return list.slice(0, Math.max(0, limit)).map((item) => ({
    ...item,
    isInstalled: installed !== '' && item.version === installed,
  }));
}

/** True when there are more entries than the collapsed list shows. */
export function hasMoreChangelog(entries = CHANGELOG) {
  return Array.isArray(entries) && entries.length > COLLAPSED_LIMIT;
}

const CALENDAR_DATE = /^\d{4}-\d{2}-\d{2}$/;

/**
 * A release date for display: "Aug 11, 2026" in English. A bare calendar
 * date is a day, not a moment, so it is shown as written in every time zone;
 * a text that does not parse shows its first 10 characters.
 */
export function formatReleaseDate(text, locale = undefined) {
  const value = typeof text === 'string' ? text : '';
  const parsed = new Date(value);
  if (value === '' || Number.isNaN(parsed.getTime())) return value.slice(0, 10);
  const options = { month: 'short', day: 'numeric', year: 'numeric' };
  if (CALENDAR_DATE.test(value.trim())) options.timeZone = 'UTC';
  return new Intl.DateTimeFormat(locale, options).format(parsed);
}
