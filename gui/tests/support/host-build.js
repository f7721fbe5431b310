// Where the page's tests find the host: the repository, the C++ build (in
// $QZ_BUILD_DIR, default build/ in the repository), the project version CMake
// holds and the compiled-in configuration's page policy.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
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

/** A test tool of the host's build (built under gui/host/tests). */
export const hostTestTool = (name) => path.join(BUILD_DIR, 'gui', 'host', 'tests', name);

/**
 * Feeds `inputs` to a line tool of the host's build (one JSON string a line
 * on standard input, one verdict a line on standard output) and answers its
 * verdicts, one per input.
 */
export function runLineTool(tool, inputs) {
  const result = spawnSync(tool, [], {
    input: inputs.map((s) => JSON.stringify(s)).join('\n') + '\n',
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  assert.equal(result.status, 0, `${path.basename(tool)} failed: ${result.stderr}`);
  const lines = result.stdout.split('\n');
  lines.pop();
  assert.equal(lines.length, inputs.length, 'one verdict per input');
  return lines;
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
