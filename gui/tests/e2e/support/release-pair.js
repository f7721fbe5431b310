// The two signed releases the update tests install and serve: an older and
// a newer one, built by the packaging command with one throw-away publisher
// key, each carrying the simulated daemon reporting its own version. A
// release build takes minutes, so the pair is kept beside the release build
// folder and reused by every test file (and the next run) while the sources
// that go into a release are unchanged and the port the releases' manifest
// address names is free; otherwise it is built again.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { freePort } from './host-app.js';
import { makeKeyPair, packageRelease, releaseBuildDir, simulatedDaemonFolder } from './release.js';

export const OLD = '0.9.0';
export const NEW = '0.9.1';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../..');
const cacheDir = path.join(releaseBuildDir, 'test-releases');
const stampFile = path.join(cacheDir, 'stamp.json');

// What goes into a release: everything of the checkout but the tests, the
// docs and the benchmarks; and the two files here that decide how it is built.
const BUILD_INPUT_EXCLUDED = /^(gui\/tests\/|docs\/|bench\/)|\.md$/;
const BUILD_INPUT_TEST_FILES = ['gui/tests/e2e/support/release.js', 'gui/tests/e2e/support/release-pair.js'];

/** A hash over the files a release is built from, or null outside a git checkout. */
function buildInputsHash() {
  let listed;
  try {
    listed = execFileSync('git', ['-C', repoRoot, 'ls-files', '-z', '-co', '--exclude-standard'], { encoding: 'utf8' });
  } catch {
    return null;
  }
  const files = listed.split('\0').filter((f) => f && (!BUILD_INPUT_EXCLUDED.test(f) || BUILD_INPUT_TEST_FILES.includes(f)));
  const hash = createHash('sha256');
  for (const file of files.sort()) {
    let bytes;
    try {
      bytes = fs.readFileSync(path.join(repoRoot, file));
    } catch {
      continue; // deleted in the working tree, or a folder (a submodule)
    }
    hash.update(`${file}\0${bytes.length}\0`).update(bytes);
  }
  return hash.digest('hex');
}

async function portFree(port) {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.once('error', () => resolve(false));
    server.listen(port, '127.0.0.1', () => server.close(() => resolve(true)));
  });
}

const urlsFor = (port) => ({
  manifestUrl: `https://127.0.0.1:${port}/update/latest.json`,
  baseUrl: `https://127.0.0.1:${port}/update`,
});

function readRelease(version) {
  const out = path.join(cacheDir, version);
  const installer = path.join(out, `quorvane-zevovevor-${version}-linux-x86_64.run`);
  return {
    installer,
    signature: fs.readFileSync(`${installer}.minisig`, 'utf8'),
    manifest: JSON.parse(fs.readFileSync(path.join(out, 'latest.json'), 'utf8')),
  };
}

/** The kept pair when it can serve this run, else null. */
async function keptPair(inputs) {
  if (inputs === null) return null;
  try {
    const stamp = JSON.parse(fs.readFileSync(stampFile, 'utf8'));
    if (stamp.inputs !== inputs || stamp.old !== OLD || stamp.new !== NEW) return null;
    if (!(await portFree(stamp.port))) return null;
    return {
      port: stamp.port,
      ...urlsFor(stamp.port),
      publisher: { secretKey: path.join(cacheDir, 'publisher.key'), publicKey: path.join(cacheDir, 'publisher.pub') },
      releases: { [OLD]: readRelease(OLD), [NEW]: readRelease(NEW) },
    };
  } catch {
    return null;
  }
}

/**
 * The pair: { port, manifestUrl, baseUrl, publisher: { secretKey, publicKey },
 * releases: { [OLD], [NEW] } }, each release { installer, signature,
 * manifest } as packageRelease answers. The files are shared: read them,
 * never change them. Serve the manifest on 127.0.0.1 at `port`.
 */
export async function releasePair() {
  const inputs = buildInputsHash();
  const kept = await keptPair(inputs);
  if (kept) return kept;

  fs.rmSync(cacheDir, { recursive: true, force: true });
  fs.mkdirSync(cacheDir, { recursive: true });
  const port = await freePort();
  const urls = urlsFor(port);
  const publisher = makeKeyPair(cacheDir, 'publisher');
  for (const version of [OLD, NEW]) {
    const daemon = simulatedDaemonFolder(path.join(cacheDir, `daemon-${version}`), { reportsVersion: version });
    packageRelease({ version, secretKey: publisher.secretKey, daemon, ...urls, out: path.join(cacheDir, version) });
    fs.rmSync(path.dirname(daemon), { recursive: true, force: true });
  }
  if (inputs !== null) fs.writeFileSync(stampFile, JSON.stringify({ inputs, port, old: OLD, new: NEW }));
  return { port, ...urls, publisher, releases: { [OLD]: readRelease(OLD), [NEW]: readRelease(NEW) } };
}
