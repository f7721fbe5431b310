// The view context: the one object every view receives at each mount, built
// in one place from the dashboard's parts (and from the stand-ins the page's
// browser tests and benchmarks give, so a member a view needs cannot be
// missing there alone). Its members are listed in docs/page-modules.md.

/**
 * Parts: `bridge`; `poll` ({ latestRead, onStatus, offStatus });
 * `updates` ({ state, onUpdate, offUpdate, check, install }); `shown`
 * ({ add, delete }, the window showing again) and `pageHidden()`;
 * `navigate(view)`, `toast(msg, tone)`, `resolveAddonsDir(profile)`,
 * `getProfile()`, `takeRepairRequest()` and `actions`; `startSettling(status,
 * config)`, whether capture the program just started is still given time to
 * connect (start-grace; never, without it).
 */
export function createViewContext({
  bridge, poll, updates, shown, pageHidden, navigate, toast, resolveAddonsDir, getProfile, takeRepairRequest, actions,
  startSettling = () => false,
}) {
  return {
    bridge,
    latestRead: poll.latestRead,
    onStatus: poll.onStatus,
    offStatus: poll.offStatus,
    navigate,
    toast,
    resolveAddonsDir,
    getProfile,
    takeRepairRequest,
    startSettling,
    getUpdate: updates.state,
    onUpdate: updates.onUpdate,
    offUpdate: updates.offUpdate,
    checkUpdates: updates.check,
    installUpdate: updates.install,
    actions,
    pageHidden,
    onShown: shown.add,
    offShown: shown.delete,
  };
}
