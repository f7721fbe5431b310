// The page, its tests, the benchmarks and the shell's injected script, linted
// by `npx eslint .` (scripts/lint.sh runs it; `npx eslint --fix .` mends what
// it can by itself). ESLint's recommended rules plus a few that catch real
// faults in this code: loose equality, reassigned bindings left `let`, `var`,
// and in the product code, a name that hides another.
import js from '@eslint/js';
import globals from 'globals';

// What the browser tests' mounts put on the page's global object for the
// functions the tests run in the page (page.evaluate) to reach.
const pageTestHooks = Object.fromEntries([
  '__dash', '__log', '__mount', '__poll', '__profile', '__publishUpdate', '__quorvaneFakeShell', '__remount',
  '__session', '__setHidden', '__sim', '__subscribers', '__toasts',
].map((name) => [name, 'writable']));

export default [
  { ignores: ['node_modules/', 'build*/', 'dist/', '.sandbox/'] },
  js.configs.recommended,
  {
    languageOptions: { ecmaVersion: 2022, sourceType: 'module' },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      eqeqeq: ['error', 'always', { null: 'ignore' }],
      'prefer-const': 'error',
      'no-var': 'error',
      'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
    },
  },
  // The page runs in the web view.
  { files: ['gui/src/**/*.js'], languageOptions: { globals: globals.browser } },
  // Injected by the host before the page's scripts: a classic script beside
  // the web channel's library.
  {
    files: ['gui/host/src/shell/page-api.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, QWebChannel: 'readonly', qt: 'readonly' } },
  },
  // In the product code a name that hides an outer one is a fault waiting to
  // happen. Tests and benchmarks are left out: the functions they hand to
  // Chromium run in the page, where the outer names do not exist, and reuse
  // them on purpose.
  { files: ['gui/src/**/*.js', 'gui/host/src/shell/page-api.js'], rules: { 'no-shadow': 'error' } },
  // Tests and benchmarks run in Node and hand functions to Chromium to run there.
  {
    files: ['gui/tests/**/*.js', 'bench/**/*.js'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  { files: ['gui/tests/browser/**/*.js'], languageOptions: { globals: pageTestHooks } },
];
