// Signed releases for end-to-end tests: throw-away minisign keys, the
// simulated daemon as the daemon a release carries, and the packaging
// command itself (scripts/package-release.sh) building into one release
// build folder beside the test build, so a second version rebuilds only
// what the version touches.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { buildDir } from './host-app.js';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../..');
export const releaseBuildDir = `${buildDir}-release-e2e`;

/** Why releases cannot be built here, or null. */
export function releaseToolsMissing() {
  for (const tool of ['makeself', 'minisign', 'cmake', 'python3', 'setsid']) {
    try {
      execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
    } catch {
      return `${tool} is not installed`;
    }
  }
  return null;
}

/** A throw-away key pair (no password): { secretKey, publicKey } file paths. */
export function makeKeyPair(dir, name) {
  const secretKey = path.join(dir, `${name}.key`);
  const publicKey = path.join(dir, `${name}.pub`);
  execFileSync('minisign', ['-G', '-W', '-f', '-s', secretKey, '-p', publicKey], { stdio: 'ignore' });
  return { secretKey, publicKey };
}

/** Signs `file` with `secretKey`; answers the signature file's text. */
export function sign(file, secretKey) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-sign-'));
  const sig = path.join(dir, 'other.minisig');
  try {
    execFileSync('minisign', ['-S', '-s', secretKey, '-m', file, '-x', sig, '-t', 'test'], { stdio: 'ignore' });
    return fs.readFileSync(sig, 'utf8');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * The simulated daemon laid out as a release's daemon folder. With
 * `reportsVersion`, the daemon reports that version in status.json unless
 * sim.json or QZ_SIM_DAEMON_VERSION say otherwise, as a release's own daemon
 * reports the release's version (the build-defaults file a build places).
 */
export function simulatedDaemonFolder(dir, { reportsVersion = null } = {}) {
  const daemon = path.join(dir, 'daemon');
  const sim = path.join(repoRoot, 'tools', 'daemon-sim');
  fs.mkdirSync(path.join(daemon, 'qzsim'), { recursive: true });
  fs.copyFileSync(path.join(sim, 'quorvane-daemon.py'), path.join(daemon, 'quorvane-daemon.exe'));
  if (reportsVersion !== null) {
    fs.writeFileSync(path.join(daemon, 'build-defaults.json'), `${JSON.stringify({ daemonVersion: reportsVersion })}\n`);
  }
  for (const f of fs.readdirSync(path.join(sim, 'qzsim'))) {
    if (f.endsWith('.py')) fs.copyFileSync(path.join(sim, 'qzsim', f), path.join(daemon, 'qzsim', f));
  }
  fs.chmodSync(path.join(daemon, 'quorvane-daemon.exe'), 0o755);
  return daemon;
}

/**
 * Packages release `version` through the packaging command. Answers
 * { installer, signature, manifest } (paths; manifest parsed).
 */
export function packageRelease({ version, secretKey, daemon, manifestUrl, baseUrl, out }) {
  execFileSync(path.join(repoRoot, 'scripts', 'package-release.sh'), [
    '--secret-key', secretKey, '--daemon', daemon, '--base-url', baseUrl, '--out', out,
    '--build-dir', releaseBuildDir, '--version', version, '--manifest-url', manifestUrl,
    '--notes', `Release ${version} for the update test.`,
  ], { cwd: repoRoot, stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env } });
  const installer = path.join(out, `quorvane-zevovevor-${version}-linux-x86_64.run`);
  return {
    installer,
    signature: fs.readFileSync(`${installer}.minisig`, 'utf8'),
    manifest: JSON.parse(fs.readFileSync(path.join(out, 'latest.json'), 'utf8')),
  };
}

/** Runs an installer the way a member does, with extra arguments for its own script. */
export function runInstaller(installer, env, args = []) {
  return execFileSync('sh', [installer, '--quiet', '--', ...args], { env, stdio: ['ignore', 'pipe', 'pipe'] });
}

