// A dashboard mounted on its own (no boot, so no silent update runs beside
// it) on the Updates view, with the fake shell's fake updater and a scripted
// update manifest, on a paused clock. Shared by the Updates view's browser
// tests and its screenshot script.
import { BLANK_PATH } from './static-server.js';
import { PAIRED_CONFIG, fail, healthyStatus, installedDaemon, scriptedDaemonShell } from './scripted-daemon.js';

export const T0 = Date.UTC(2026, 7, 12, 18, 0, 0);
export const SIZE_26MB = 27262976;

/**
 * Options: `updater` (the fake updater's script, see fake-shell-api; false
 * for a shell without one), `manifest` (the manifest body, or { error } for a
 * failing fetch), `dev` (a developer build), `status` (status.json; default
 * a healthy 0.2.69 install), `route` (default "updates"), `viewport`.
 * Inside the page `__sim.calls.fetch_latest_manifest` (the manifest's text)
 * changes what the next fetch answers.
 */
/** What the manifest fetch answers: its text, or a failure for { error }. */
export function manifestAnswer(manifest) {
  if (manifest && manifest.error) return fail(manifest.error);
  return typeof manifest === 'string' ? manifest : JSON.stringify(manifest);
}

export async function openUpdates(harness, {
  updater = { offer: null },
  manifest = { version: '0.2.69' },
  dev = false,
  status = healthyStatus(T0, { daemonVersion: '0.2.69', addonVersion: '1.4.0' }),
  route = 'updates',
  viewport,
} = {}) {
  const app = await harness.openPage({
    shell: scriptedDaemonShell(installedDaemon({
      config: PAIRED_CONFIG,
      status,
      devBuild: dev === true,
      calls: { fetch_latest_manifest: manifestAnswer(manifest) },
    }), updater ? { updater } : {}),
    path: BLANK_PATH,
    clock: { time: T0 },
    viewport,
  });
  await app.page.evaluate(async ({ routeId }) => {
    const link = document.head.appendChild(document.createElement('link'));
    link.rel = 'stylesheet';
    link.href = '/styles.css';
    await new Promise((resolve) => { link.onload = resolve; link.onerror = resolve; });
    document.body.style.margin = '0';
    location.hash = `#/${routeId}`;
    const { mountDashboard } = await import('/lib/dashboard/dashboard.js');
    const root = document.body.appendChild(document.createElement('div'));
    window.__dash = mountDashboard(root, {});
  }, { routeId: route });
  await app.page.clock.runFor(10);
  return app;
}
