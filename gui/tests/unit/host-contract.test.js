// The page's tests run against a fake shell; these checks tie the fake, the
// API document and the package version to the host that is really built, so
// the page's tests cannot pass against a host that does not exist. The host's
// side comes from the `command-surface` tool of the C++ build (the command
// table and the compiled-in configuration, as JSON).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';

import { createFakeShellApi } from '../support/fake-shell-api.js';
import {
  SURFACE_BEGIN, SURFACE_END, hostSurface, renderSurface,
} from '../support/command-surface.js';
import {
  REPO_ROOT, buildSkipReason, configContentSecurityPolicy, projectVersion,
} from '../support/host-build.js';

const API_DOC = path.join(REPO_ROOT, 'docs', 'page-api.md');

// What the host accepts for each argument type the command surface names.
const ACCEPTS = {
  string: (v) => typeof v === 'string',
  'string or null': (v) => v === null || typeof v === 'string',
  boolean: (v) => typeof v === 'boolean',
  'string[]': (v) => Array.isArray(v) && v.every((item) => typeof item === 'string'),
  integer: (v) => Number.isInteger(v),
  'integer or null': (v) => v === null || Number.isInteger(v),
};

/** The arguments of one recorded call that the host would refuse, as texts. */
function argumentsTheHostRefuses(call, specs) {
  const spec = specs.find((s) => s.name === call.command);
  if (!spec) return [];
  return spec.args.flatMap((arg) => {
    const args = call.args ?? {};
    if (!Object.hasOwn(args, arg.key)) return arg.required ? [`${call.command}: no ${arg.key}`] : [];
    if (!ACCEPTS[arg.type]) return [`${call.command}: ${arg.key} has the unknown type ${arg.type}`];
    return ACCEPTS[arg.type](args[arg.key]) ? [] : [`${call.command}: ${arg.key} ${JSON.stringify(args[arg.key])} is not ${arg.type}`];
  });
}

describe('the page tests and docs against the built host', { skip: buildSkipReason() }, () => {
  test('the fake shell knows exactly the host\'s twenty commands and grants exactly its shell call table', () => {
    const surface = hostSurface();
    const fake = createFakeShellApi();
    assert.deepEqual(fake.hostCommands, surface.commands.map((c) => c.name));
    assert.deepEqual(fake.grantedCalls, surface.shellCalls.map((c) => c.name));
    assert.deepEqual(surface.config.permissions.windows, ['main']);
  });

  test('every shell call the fake\'s API makes is granted by the host with arguments it accepts, and the fake answers the build\'s version', async () => {
    const { config, shellCalls } = hostSurface();
    const granted = new Set(shellCalls.map((c) => c.name));
    const fake = createFakeShellApi({
      updater: { offer: { version: '9.9.9' }, chunks: [1], chunkMs: 0 },
      handlers: { 'event|unlisten': () => null },
    });
    const { shell } = fake;
    assert.equal(await shell.app.getVersion(), config.version);
    const unlisten = await shell.event.listen('pair://line', () => {});
    await unlisten();
    await shell.window.isVisible();
    await shell.window.isFocused();
    await shell.window.isMinimized();
    await shell.notification.isPermissionGranted();
    await shell.notification.requestPermission();
    await shell.notification.sendNotification({ title: 't', body: 'b' });
    const update = await shell.updater.check();
    await update.downloadAndInstall(() => {});
    const made = [...new Set(fake.calls.map((call) => call.command))];
    assert.deepEqual(made.filter((name) => !granted.has(name)), []);
    assert.deepEqual([...granted].filter((name) => !made.includes(name)), [], 'a granted call the page API cannot make');
    assert.deepEqual(fake.calls.flatMap((call) => argumentsTheHostRefuses(call, shellCalls)), []);
  });

  test('the injected page API makes exactly the granted shell calls', () => {
    const source = readFileSync(path.join(REPO_ROOT, 'gui', 'host', 'src', 'shell', 'page-api.js'), 'utf8');
    const made = [...new Set([...source.matchAll(/'([a-z_]+\|[a-z_]+)'/g)].map((m) => m[1]))].sort();
    assert.deepEqual(made, hostSurface().shellCalls.map((c) => c.name).sort());
  });

  test('docs/page-api.md carries the command surface as the host defines it', () => {
    const doc = readFileSync(API_DOC, 'utf8');
    const begin = doc.indexOf(SURFACE_BEGIN);
    const end = doc.indexOf(SURFACE_END);
    assert.ok(begin >= 0 && end > begin, `docs/page-api.md lacks the section between "${SURFACE_BEGIN}" and "${SURFACE_END}"`);
    const expected = renderSurface(hostSurface());
    assert.equal(doc.slice(begin, end + SURFACE_END.length), expected,
      `docs/page-api.md is out of date; replace its command-surface section with:\n\n${expected}\n`);
  });

  test('the version is CMake\'s project version in the build, the configuration and package.json', () => {
    const version = projectVersion();
    const surface = hostSurface();
    assert.equal(surface.version, version);
    assert.equal(surface.config.version, version);
    const pkg = JSON.parse(readFileSync(path.join(REPO_ROOT, 'package.json'), 'utf8'));
    const lock = JSON.parse(readFileSync(path.join(REPO_ROOT, 'package-lock.json'), 'utf8'));
    assert.deepEqual([pkg.version, lock.version, lock.packages[''].version], [version, version, version]);
  });

  test('the content security policy has one source: the configuration, not the page\'s files', () => {
    const { config } = hostSurface();
    assert.equal(config.page.contentSecurityPolicy, configContentSecurityPolicy());
    const index = readFileSync(path.join(REPO_ROOT, 'gui', 'src', 'index.html'), 'utf8');
    assert.doesNotMatch(index, /Content-Security-Policy/i, 'index.html carries its own copy of the policy');
  });
});
