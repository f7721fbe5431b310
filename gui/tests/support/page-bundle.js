// The page as the program ships it, for the tests that load the page as a
// whole: the build's own bundling step (cmake/page_bundle.cmake, esbuild)
// run into a temporary folder, so the tests always see the current sources
// bundled exactly as the build bundles them. $QZ_ESBUILD names the esbuild
// program (default: `esbuild` on the PATH).
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { REPO_ROOT } from './host-build.js';

const run = promisify(execFile);

export const PAGE_SOURCE_DIR = path.join(REPO_ROOT, 'gui/src');
export const BUNDLE_SCRIPT = path.join(REPO_ROOT, 'cmake/page_bundle.cmake');

/**
 * Bundles the page in `pageDir` into `outDir` with the build's script.
 * Resolves `outDir`; rejects with the script's own message when the bundle
 * cannot be made (a broken import, a warning from esbuild).
 */
export async function bundlePage(outDir, { pageDir = PAGE_SOURCE_DIR } = {}) {
  const esbuild = process.env.QZ_ESBUILD || 'esbuild';
  try {
    await run('cmake', [`-DESBUILD=${esbuild}`, `-DPAGE_DIR=${pageDir}`, `-DOUT_DIR=${outDir}`, '-P', BUNDLE_SCRIPT]);
  } catch (error) {
    throw new Error(`bundling the page failed: ${(error.stderr || error.stdout || error.message).trim()}`);
  }
  return outDir;
}

let shared = null;

/**
 * The current sources bundled once per test process into a temporary folder
 * that is removed when the process ends. Resolves the folder.
 */
export function sharedPageBundle() {
  if (!shared) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-page-bundle-'));
    process.once('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
    shared = bundlePage(dir);
  }
  return shared;
}
