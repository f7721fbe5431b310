// The texts of the minimal re-pair panels. Every heading names the game, so
// a pairing code is never asked for without saying which game it links.

import { ANNIVERSARY } from '../../model/profiles.js';

export const linkHeading = (label) => `Link ${label}`;

export const wrongGameText = (label) => `No ${label} installation was found on this PC — link it anyway?`;

export function introText(profile) {
  return !profile || profile === ANNIVERSARY
    ? 'We\'ll link this companion again. Nothing else is reinstalled — your WoW folder and add-ons stay as they are.'
    : 'We\'ll link your Classic Era game to the guild. Your Anniversary connection and add-ons stay as they are.';
}

export const restartFailedText = (label) =>
  `${label} is connected to the guild, but the companion couldn't restart itself to start capturing it.`;

export const BUTTONS = Object.freeze({
  linkAnyway: 'Link it anyway',
  cancel: 'Cancel',
  tryAgain: 'Try again',
  restartNow: 'Restart companion now',
  continueWithout: 'Continue without restarting',
});
