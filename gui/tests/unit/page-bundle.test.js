// The page the program ships: one script bundled from the entry and every
// module it reaches, beside the document, style sheet and images as written.
// These run the build's own bundling step (cmake/page_bundle.cmake) on the
// real sources and on small made-up pages.

import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';

import { configContentSecurityPolicy } from '../support/host-build.js';
import { bundlePage } from '../support/page-bundle.js';

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-page-bundle-test-'));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));
let made = 0;
const freshDir = (name) => path.join(scratch, `${name}-${(made += 1)}`);

/** Writes { relativePath: text } under a new folder; answers the folder. */
function writePage(files) {
  const dir = freshDir('src');
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  return dir;
}

/** Every file under `dir`, as sorted paths relative to it. */
function filesUnder(dir, base = dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    return entry.isDirectory() ? filesUnder(full, base) : [path.relative(base, full)];
  }).sort();
}

// What a document or style sheet asks the page's scheme for: script and
// style-sheet addresses, images, @import and url() (data: and fragments
// excluded, they are not requests).
function pageRequests(html, css) {
  const wanted = [
    ...[...html.matchAll(/\b(?:src|href)="([^"]+)"/g)].map((m) => m[1]),
    ...[...css.matchAll(/@import\s+(?:url\()?["']?([^"')\s;]+)/g)].map((m) => m[1]),
    ...[...css.matchAll(/url\(\s*["']?([^"')]+)["']?\s*\)/g)].map((m) => m[1]),
  ];
  return [...new Set(wanted.filter((u) => !/^(data:|#)/.test(u)))];
}

test('the shipped page is one self-contained script under the policy, with everything its document loads', async () => {
  const out = await bundlePage(freshDir('page'));
  const script = fs.readFileSync(path.join(out, 'app.js'), 'utf8');
  const html = fs.readFileSync(path.join(out, 'index.html'), 'utf8');
  const css = fs.readdirSync(out).filter((f) => f.endsWith('.css'))
    .map((f) => fs.readFileSync(path.join(out, f), 'utf8')).join('\n');

  // Every module is inside: nothing is left to fetch at run time. The
  // bundle is minified (a statement may sit anywhere on a line), so a static
  // import or export is found by compiling it as a classic script, which
  // refuses both. (Checked with ok(), not match(): a failure would print the
  // whole bundle.)
  assert.doesNotThrow(() => new vm.Script(script), 'a static import or export is left in the bundle');
  assert.ok(!/\bimport\s*\(/.test(script), 'a dynamic import is left in the bundle');
  assert.ok(script.includes('"lib/wizard/wizard-screen.js"()'), 'the wizard, loaded on demand, is in the bundle');
  // Minified without renaming: the functions keep their names for stack
  // traces; and plain ASCII, so the engine reads it as one-byte text.
  for (const name of ['function boot(', 'function mountDashboard(', 'function formatEventCount(']) {
    assert.ok(script.includes(name), `${name} is not in the bundle under its own name`);
  }
  assert.ok(!/[\u0080-\uffff]/.test(script), 'a character outside ASCII in the bundle');
  // The policy allows no eval and no inline script: the bundle needs neither.
  const policy = configContentSecurityPolicy();
  assert.doesNotMatch(policy, /unsafe-eval/);
  assert.ok(!/\beval\s*\(|\bnew\s+Function\s*\(/.test(script), 'eval or new Function in the bundle');
  assert.doesNotMatch(html, /<script(?![^>]*\bsrc=)[^>]*>/i, 'an inline script in the document');
  assert.ok(!script.includes('sourceMappingURL'), 'a source map reference would ask for a file that is not shipped');

  // Whatever the document and its style sheets ask for is in the folder the
  // build compiles in (a second sheet or an image added later included).
  const missing = pageRequests(html, css).filter((u) => !fs.existsSync(path.join(out, u.replace(/^\//, '').split(/[?#]/)[0])));
  assert.deepEqual(missing, []);
  assert.ok(pageRequests(html, css).includes('app.js'));
});

test('every module the entry reaches is bundled, found from the imports alone; other files are copied as written', async () => {
  const svg = '<svg xmlns="http://www.w3.org/2000/svg"/>';
  const src = writePage({
    'index.html': '<!doctype html><html><head><script type="module" src="app.js"></script></head><body></body></html>',
    'styles.css': 'body { background: url(img/mark.svg) }\n',
    'img/mark.svg': svg,
    'app.js': "import { a } from './lib/one/a.js';\nconst later = () => import('./lib/two/b.js');\nexport const start = () => [a, later];\n",
    'lib/one/a.js': "import { c } from '../three/c.js';\nexport const a = `a-marker ${c}`;\n",
    'lib/two/b.js': "export const b = 'b-marker';\n",
    'lib/three/c.js': "export const c = 'c-marker';\n",
    'lib/unused.js': "export const unused = 'unused-marker';\n",
  });
  const out = await bundlePage(freshDir('out'), { pageDir: src });
  assert.deepEqual(filesUnder(out), ['app.js', 'img/mark.svg', 'index.html', 'styles.css']);
  const script = fs.readFileSync(path.join(out, 'app.js'), 'utf8');
  for (const marker of ['a-marker', 'b-marker', 'c-marker']) assert.ok(script.includes(marker), marker);
  assert.ok(!script.includes('unused-marker'), 'a module nothing imports stays out');
  assert.equal(fs.readFileSync(path.join(out, 'img/mark.svg'), 'utf8'), svg);
  assert.equal(fs.readFileSync(path.join(out, 'styles.css'), 'utf8'), 'body { background: url(img/mark.svg) }\n');
});

test('a page that cannot be bundled is refused with the reason, and leaves no script behind', async (t) => {
  const cases = [
    { name: 'an import of a module that does not exist', files: { 'app.js': "import { x } from './lib/gone.js';\nexport { x };\n" }, reason: /gone\.js/ },
    { name: 'an import of a name the module does not export', files: { 'app.js': "import { y } from './lib/a.js';\nexport { y };\n", 'lib/a.js': 'export const x = 1;\n' }, reason: /"y"/ },
    { name: 'a warning (a duplicate key)', files: { 'app.js': 'export const o = { k: 1, k: 2 };\n' }, reason: /[Dd]uplicate key/ },
    { name: 'no entry module', files: { 'index.html': '<!doctype html><html><head></head></html>' }, reason: /no app\.js/ },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const out = freshDir('refused');
      await assert.rejects(bundlePage(out, { pageDir: writePage(c.files) }), (error) => {
        assert.match(error.message, c.reason);
        return true;
      });
      assert.equal(fs.existsSync(path.join(out, 'app.js')), false);
    });
  }
});
