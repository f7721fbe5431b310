// The global API object the shell injects before the page's scripts run.
// This folder is the only part of the page that names it; everything above
// reaches the host through the bridge, the shell updater or a `getShell`
// parameter defaulting to this lookup. The object is looked up at each call
// and never kept, so the order in which modules are evaluated does not matter.

/** The shell's global API object, or undefined outside the program. */
export function currentShell() {
  return globalThis.quorvaneShell;
}
