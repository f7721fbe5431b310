// The update server's manifest, read through the host (the page itself may
// not reach the network) and kept for 5 minutes, so that the rail pip, the
// Status view and the Updates view share one request and always know the
// real latest version. Only a successful read is kept, in a cache object the
// page's entry creates once (createManifestCache), so that it outlives
// dashboard re-mounts.

import { errorText, isNonEmptyText, isObject } from '../base/plain-values.js';
import { createShellTransport } from '../host/shell-transport.js';
import { currentShell } from '../host/shell-api.js';

const MANIFEST_CACHE_MS = 300000;

const MANIFEST_TEXTS = Object.freeze({
  noReader: 'manifest reader unavailable',
  missingVersion: 'manifest missing version',
});

/** An empty manifest cache: its `entry` is { version, notes, date, at } once a read succeeded. */
export function createManifestCache() {
  return { entry: null };
}

/** The native `fetch_latest_manifest`: the manifest's body as text. */
function readManifestFromHost() {
  return createShellTransport(currentShell).invoke('fetch_latest_manifest');
}

function firstText(...values) {
  return values.find(isNonEmptyText) ?? '';
}

/**
 * The latest release as the update server describes it: { version, notes,
 * date } (texts; notes and date empty when absent), or { version: null,
 * error } with a text a member can read. Never throws. An unforced call
 * within 5 minutes of a successful read answers from the cache; a failed
 * read leaves the cache as it was. Without a `cache` nothing is kept.
 */
export async function fetchLatestManifest({
  force = false,
  cache = createManifestCache(),
  readManifest = readManifestFromHost,
  now = () => Date.now(),
} = {}) {
  const cached = cache.entry;
  if (!force && cached !== null && now() - cached.at < MANIFEST_CACHE_MS) {
    return { version: cached.version, notes: cached.notes, date: cached.date };
  }
  if (typeof readManifest !== 'function') return { version: null, error: MANIFEST_TEXTS.noReader };

  let body;
  try {
    body = await readManifest();
  } catch (reason) {
    return { version: null, error: errorText(reason) };
  }
  if (typeof body === 'string') {
    try {
      body = JSON.parse(body);
    } catch (reason) {
      return { version: null, error: `manifest parse failed: ${errorText(reason)}` };
    }
  }
  const version = isObject(body) && typeof body.version === 'string' && body.version !== '' ? body.version : null;
  if (version === null) return { version: null, error: MANIFEST_TEXTS.missingVersion };

  const notes = firstText(body.notes);
  const date = firstText(body.pub_date, body.date);
  cache.entry = { version, notes, date, at: now() };
  return { version, notes, date };
}
