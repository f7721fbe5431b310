// The texts a member sees that come from the bridge: pairing failures,
// the operating-system notifications, and the refusal to write over a
// config.json that cannot be read.

export const PAIR_NO_RESPONSE = 'Pairing did not start (no response). Please try again.';
export const PAIR_CLOSED_BEFORE_AUTHORIZED = 'Pairing window closed before you authorized.';
export const PAIR_COULD_NOT_START = 'Could not start pairing.';

export const NOTIFICATION_TITLE = 'Quorvane Zevovevor';
export const DISCONNECTED_BODY =
  'Lost connection to the guild — click the tray icon when you\'re out of danger.';

export const UNREADABLE_CONFIG = 'config.json is not valid JSON, so it was left unchanged. Try again in a moment; if this keeps happening, repair or remove config.json in the data folder.';

/** The notification body when an installed update did not reconnect. */
export function updateRecoveryFailedBody(expectedVersion) {
  const version = String(expectedVersion ?? '').trim() || 'recovery';
  return `Update ${version} installed, but the Zevovevor did not reconnect - click the tray icon when you are out of danger.`;
}
