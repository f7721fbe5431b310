// The page's folders and the one way their imports point: base helpers, the
// pure model, the one folder that talks to the host, the features, the flows,
// the views and the dashboard that wires them. Every module's imports (static
// and dynamic) are read from its source, so a new arrow against the rule, a
// module dropped loose into lib/, or page code outside host/ naming the
// shell's global API fails here.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const PAGE_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../src');
const LIB = path.join(PAGE_ROOT, 'lib');

// Folder -> the folders its modules may import besides their own. A view's
// folder is `views/<name>` and a flow's `flows/<name>`; one view never
// imports another, nor one flow another.
const BELOW = Object.freeze({
  base: [],
  model: ['base'],
  host: ['base', 'model'],
  boot: ['base', 'model', 'host'],
  updates: ['base', 'model', 'host'],
  wizard: ['base', 'model', 'host'],
  flows: ['base', 'model', 'host', 'wizard'],
  views: ['base', 'model', 'host', 'updates', 'flows'],
  dashboard: ['base', 'model', 'host', 'updates', 'views'],
});

// The global object the shell injects, by name; only host/ may mention it.
const SHELL_GLOBAL = /\bquorvaneShell\b/;

function modulesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return modulesUnder(full);
    return entry.name.endsWith('.js') ? [full] : [];
  });
}

/** The folder a module belongs to: `base`, `views/status`, `flows/re-pair`, ...; null for a loose file. */
function folderOf(file) {
  const parts = path.relative(LIB, file).split(path.sep);
  if (parts.length < 2) return null;
  return parts[0] === 'views' || parts[0] === 'flows' ? `${parts[0]}/${parts[1]}` : parts[0];
}

function importsOf(file) {
  const source = readFileSync(file, 'utf8');
  const found = [];
  for (const match of source.matchAll(/(?:\bfrom|\bimport)\s*\(?\s*['"]([^'"]+)['"]/g)) {
    found.push(path.resolve(path.dirname(file), match[1]));
  }
  return found;
}

/** Every arrow against the rule, as "from -> to" texts. */
function layerViolations(files) {
  const wrong = [];
  for (const file of files) {
    const from = folderOf(file);
    const name = path.relative(LIB, file);
    if (from === null) {
      wrong.push(`${name}: a module outside every folder`);
      continue;
    }
    const allowed = BELOW[from.split('/')[0]];
    if (!allowed) {
      wrong.push(`${name}: folder ${from} has no place in the rule`);
      continue;
    }
    for (const target of importsOf(file)) {
      if (!target.startsWith(LIB + path.sep)) {
        wrong.push(`${name} -> ${path.relative(PAGE_ROOT, target)}: outside lib/`);
        continue;
      }
      const to = folderOf(target);
      if (to === from) continue;
      const toTop = to === null ? null : to.split('/')[0];
      if (toTop === null || !allowed.includes(toTop)) {
        wrong.push(`${name} -> ${path.relative(LIB, target)}`);
      }
    }
  }
  return wrong;
}

test('every import in lib/ points down the folder rule, and no view or flow imports another', () => {
  const files = modulesUnder(LIB);
  assert.ok(files.length > 60, `found only ${files.length} modules under ${LIB}`);
  assert.deepEqual(layerViolations(files), []);
});

test('only host/ names the shell global API; the rest reaches it through host/', () => {
  const outside = [...modulesUnder(LIB), path.join(PAGE_ROOT, 'app.js')]
    .filter((file) => folderOf(file) !== 'host' && SHELL_GLOBAL.test(readFileSync(file, 'utf8')))
    .map((file) => path.relative(PAGE_ROOT, file));
  assert.deepEqual(outside, []);
  const inside = modulesUnder(path.join(LIB, 'host')).filter((file) => SHELL_GLOBAL.test(readFileSync(file, 'utf8')));
  assert.equal(inside.length, 1, 'host/ looks the global up in one module');
});

test('every import in the page resolves to a module that exists', () => {
  const known = new Set([...modulesUnder(LIB), path.join(PAGE_ROOT, 'app.js')]);
  const missing = [...known].flatMap((file) => importsOf(file)
    .filter((target) => !known.has(target))
    .map((target) => `${path.relative(PAGE_ROOT, file)} -> ${path.relative(PAGE_ROOT, target)}`));
  assert.deepEqual(missing, []);
});

test('docs/page-modules.md names every module', () => {
  const doc = readFileSync(path.resolve(PAGE_ROOT, '../../docs/page-modules.md'), 'utf8');
  const unnamed = modulesUnder(LIB)
    .map((file) => path.basename(file, '.js'))
    .filter((name) => !doc.includes(`\`${name}\``));
  assert.deepEqual(unnamed, []);
});
