// A dashboard mounted on its own (no boot, so no silent update runs beside
// it) on the Updates view, with the fake shell's fake updater and a scripted
// update manifest, on a paused clock. Shared by the Updates view's browser
// tests and its screenshot script.
import { BLANK_PATH } from './static-server.js';
import { PAIRED_CONFIG, healthyStatus, scriptedDaemonShell } from './scripted-daemon.js';

export const T0 = Date.UTC(2026, 7, 12, 18, 0, 0);
export const SIZE_26MB = 27262976;

/**
 * Options: `updater` (the fake updater's script, see fake-shell-api; false
 * for a shell without one), `manifest` (the manifest body, or { error } for a
 * failing fetch), `dev` (a developer build), `status` (status.json; default
 * a healthy 0.2.69 install), `route` (default "updates"), `viewport`.
 * Inside the page `__upd.manifest` changes what the next fetch answers.
 */
export async function openUpdates(harness, {
  updater = { offer: null },
  manifest = { version: '0.2.69' },
  dev = false,
  status = healthyStatus(T0, { daemonVersion: '0.2.69', addonVersion: '1.4.0' }),
  route = 'updates',
  viewport,
} = {}) {
  const app = await harness.openPage({
    shell: scriptedDaemonShell({
      retirement: 'owner',
      config: PAIRED_CONFIG,
      status,
      extraHandlers: `
        is_dev_build: () => ${dev === true},
        fetch_latest_manifest: () => {
          const m = globalThis.__upd.manifest;
          if (m && m.error) throw m.error;
          return typeof m === 'string' ? m : JSON.stringify(m);
        },`,
      options: `${updater ? `updater: ${JSON.stringify(updater)},` : ''}`,
    }),
    path: BLANK_PATH,
    clock: { time: T0 },
    viewport,
  });
  await app.page.evaluate(async ({ manifestBody, routeId }) => {
    globalThis.__upd = { manifest: manifestBody };
    const link = document.head.appendChild(document.createElement('link'));
    link.rel = 'stylesheet';
    link.href = '/styles.css';
    await new Promise((resolve) => { link.onload = resolve; link.onerror = resolve; });
    document.body.style.margin = '0';
    location.hash = `#/${routeId}`;
    const { mountDashboard } = await import('/lib/dashboard/dashboard.js');
    const root = document.body.appendChild(document.createElement('div'));
    window.__dash = mountDashboard(root, {});
  }, { manifestBody: manifest, routeId: route });
  await app.page.clock.runFor(10);
  return app;
}
