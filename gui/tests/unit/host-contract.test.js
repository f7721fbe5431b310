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

describe('the page tests and docs against the built host', { skip: buildSkipReason() }, () => {
  test('the fake shell knows exactly the host\'s twenty commands and grants what the configuration grants', () => {
    const surface = hostSurface();
    const fake = createFakeShellApi();
    assert.deepEqual(fake.hostCommands, surface.commands.map((c) => c.name));
    assert.deepEqual([...fake.grantedCalls].sort(), [...surface.config.permissions.granted].sort());
    assert.deepEqual(surface.config.permissions.windows, ['main']);
  });

  test('the fake answers the identity the host is built with', async () => {
    const { config } = hostSurface();
    const { shell } = createFakeShellApi();
    assert.equal(await shell.app.getVersion(), config.version);
    assert.equal(await shell.app.getName(), config.productName);
    assert.equal(await shell.app.getIdentifier(), config.identifier);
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
