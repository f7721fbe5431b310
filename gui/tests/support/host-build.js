// Where the page's tests find the host: the repository, the C++ build (in
// $QZ_BUILD_DIR, default build/ in the repository), the project version CMake
// holds and the compiled-in configuration's page policy.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const BUILD_DIR = process.env.QZ_BUILD_DIR || path.join(REPO_ROOT, 'build');

/**
 * Run by hand without a build, a test that needs one skips and says why; the
 * test command names its build directory, and there a missing piece of the
 * build is a failure.
 */
export function buildSkipReason() {
  return process.env.QZ_BUILD_DIR || existsSync(BUILD_DIR)
    ? false
    : `build directory ${BUILD_DIR} not found: build the host first (scripts/build.sh) or set QZ_BUILD_DIR`;
}

/** The project's VERSION in the top-level CMakeLists.txt, the one place it is written. */
export function projectVersion() {
  const cmake = readFileSync(path.join(REPO_ROOT, 'CMakeLists.txt'), 'utf8');
  const match = /\bproject\(\s*QuorvaneZevovevor\s+VERSION\s+(\d+\.\d+\.\d+)\b/.exec(cmake);
  if (!match) throw new Error('CMakeLists.txt has no project VERSION');
  return match[1];
}

/** The content security policy of the compiled-in shell configuration. */
export function configContentSecurityPolicy() {
  const config = JSON.parse(readFileSync(path.join(REPO_ROOT, 'gui/host/shell-config.json.in'), 'utf8'));
  return config.page.contentSecurityPolicy;
}

/**
 * The document with the policy as the first element of its head, as the
 * host's page scheme serves it; null for a document without a head.
 */
export function withContentSecurityPolicy(html, policy) {
  const head = /<head(?:\s[^>]*)?>/i.exec(html);
  if (!head) return null;
  const at = head.index + head[0].length;
  const content = policy.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  return `${html.slice(0, at)}\n  <meta http-equiv="Content-Security-Policy" content="${content}">${html.slice(at)}`;
}
