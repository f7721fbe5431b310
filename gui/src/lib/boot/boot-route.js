// Wizard or dashboard at launch. Only a true first run (no setup evidence at
// all) opens the window by itself; every set-up install boots to the
// dashboard with the window left hidden. Pure.

import { hasSetupProof, hasSetupStarted } from './setup-state.js';

/**
 * {view: "dashboard" | "wizard", showWindow}: the dashboard (window hidden)
 * when status `daemonVersion`, config `paired`, config `savedVariablesPath`
 * or a paired profile is present; else the wizard, with the window shown.
 */
export function decideBootRoute(status, config) {
  const setUp = hasSetupProof(status, config) || hasSetupStarted(config);
  return setUp ? { view: 'dashboard', showWindow: false } : { view: 'wizard', showWindow: true };
}
