// What the uninstall says, in Settings and on the last screen: what it
// removes, before the member confirms, and what has happened once it is
// done. An installed copy removes the program, its menu entry and the
// capture data; a copy that was not installed (a development run) can only
// remove the capture data, and its last words say so and how to finish on
// the system it runs on. Pure.

/**
 * The Settings row's description and the confirmation, before the
 * uninstall: an installed copy, as members have it, loses all three.
 */
export const UNINSTALL_OFFER = Object.freeze({
  description: 'Removes the companion, its menu entry and your capture data',
  confirm: 'This stops syncing and removes the companion, its menu entry and your capture data.',
});

/** Settings' note once the installed copy's uninstaller has been started (the program ends). */
export const UNINSTALLING_TEXT = 'Uninstalling — the companion closes now.';

/**
 * What is left to do once a copy that is not installed has had its data
 * removed: on Windows the system's list of installed programs finishes it;
 * elsewhere its files are wherever it was unpacked or built.
 */
function finishText(windows) {
  return windows
    ? 'To remove the program itself, use “Add or remove programs”.'
    : 'This copy wasn’t installed, so its program files stay where they are; delete that folder to remove it.';
}

/**
 * The last screen after the data of a copy that is not installed has been
 * removed: capture is stopped and nothing more runs. `userAgent` names the
 * system.
 */
export function removedScreen(userAgent = '') {
  const windows = /Windows/i.test(String(userAgent));
  return {
    heading: 'Removed',
    lines: ['Syncing has stopped and your capture data is gone.', finishText(windows), 'You can close this window.'],
  };
}
