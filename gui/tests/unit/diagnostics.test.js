import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  REDACTED,
  buildDiagnosticsReport,
  createSecretMasker,
  redactSecrets,
  tailLines,
} from '../../src/lib/model/diagnostics.js';
import { pathFingerprint as fnv } from '../../src/lib/model/account-status.js';

const NOW = new Date('2026-08-11T09:30:00.000Z');
const NOW_SEC = NOW.getTime() / 1000;
const SV = (install, account, file = 'Quorvane.lua', flavour = '_anniversary_') =>
  `C:\\${install}\\${flavour}\\WTF\\Account\\${account}\\SavedVariables\\${file}`;

/** The lines of one block of a report, by its first line. */
function block(report, first) {
  const found = report.replace(/\n$/, '').split('\n\n').find((b) => b.split('\n')[0] === first);
  assert.ok(found, `block ${first}`);
  return found.split('\n');
}

describe('redactSecrets', () => {
  test('credential names in any case, nested in objects and lists; the input stays as it was', () => {
    const input = {
      bearer: 'b-1',
      zevovevorToken: 't-1',
      apiKey: 'k-1',
      API_KEY: 'k-2',
      'api-key': 'k-3',
      Authorization: 'Bearer xyz',
      cookieJar: ['c=1'],
      auth: { user: 'me', nested: { deep: 1 } },
      PassWord: 'p',
      passwd: 'p2',
      clientSecret: null,
      CREDENTIALS: 42,
      endpoint: 'https://raid.example',
      savedVariablesPath: SV('WoW', 'MAIN'),
      capital: 'keeps',
      profiles: { classic_era: { accounts: [{ savedVariablesPath: 'x', sessionToken: 's' }], apiKey: 'k' } },
      list: [{ refresh_token: 'r' }, ['plain', { secretSauce: 1 }]],
    };
    const before = structuredClone(input);
    const out = redactSecrets(input);
    assert.deepEqual(input, before, 'the input is never changed');
    for (const key of ['bearer', 'zevovevorToken', 'apiKey', 'API_KEY', 'api-key', 'Authorization', 'cookieJar',
      'auth', 'PassWord', 'passwd', 'clientSecret', 'CREDENTIALS']) {
      assert.equal(out[key], REDACTED, key);
    }
    assert.equal(out.endpoint, 'https://raid.example');
    assert.equal(out.savedVariablesPath, SV('WoW', 'MAIN'));
    assert.equal(out.capital, 'keeps');
    assert.deepEqual(out.profiles, { classic_era: { accounts: [{ savedVariablesPath: 'x', sessionToken: REDACTED }], apiKey: REDACTED } });
    assert.deepEqual(out.list, [{ refresh_token: REDACTED }, ['plain', { secretSauce: REDACTED }]]);
    assert.notEqual(out.profiles, input.profiles, 'a deep copy');
  });

  test('names that only look close are left alone', () => {
    const out = redactSecrets({ api: 'a', key: 'k', api__key: 'x', apix_key: 'y', keyboard: 'z', apikeeper: 'w', author: 'masked: contains auth' });
    assert.deepEqual(out, { api: 'a', key: 'k', api__key: 'x', apix_key: 'y', keyboard: 'z', apikeeper: 'w', author: REDACTED });
  });
});

describe('tailLines', () => {
  test('cuts at line boundaries and drops trailing breaks', () => {
    const lines = Array.from({ length: 250 }, (_, i) => `line ${i + 1}`);
    const tail = tailLines(`${lines.join('\n')}\n\n`);
    assert.deepEqual(tail.split('\n'), lines.slice(150));
    assert.equal(tailLines('a\nb\nc', 2), 'b\nc');
    assert.equal(tailLines('only one', 5), 'only one');
    assert.equal(tailLines('a\n\nb', 2), '\nb', 'an empty line is a line');
    assert.equal(tailLines('\n\n\r\n'), '');
    assert.equal(tailLines(''), '');
    assert.equal(tailLines(null), '');
    assert.equal(tailLines('x\r\ny\r\nz\r\n', 2), 'y\nz', 'Windows line ends');
  });

  test('a long log is read from its end', () => {
    const big = `${'x'.repeat(100)}\n`.repeat(200000); // 20 MB
    const tail = tailLines(big, 3);
    assert.equal(tail, ['x'.repeat(100), 'x'.repeat(100), 'x'.repeat(100)].join('\n'));
  });
});

describe('buildDiagnosticsReport', () => {
  test('an install with no status, no config and no logs', () => {
    const report = buildDiagnosticsReport({ status: null, config: null, superviseLog: null, startCaptureLog: '', daemonLog: '\n\n', meta: { appVersion: '', now: NOW } });
    assert.equal(report, [
      'Quorvane Zevovevor - diagnostics',
      'Generated: 2026-08-11T09:30:00.000Z',
      'App version: —',
      'Daemon version: —',
      'OS: unknown',
      '',
      '=== health ===',
      'Health: unknown',
      'Last sync: never',
      'Events synced: 0',
      'Addon version: —',
      'Last error: (none)',
      '',
      '=== accounts ===',
      '(no configured accounts)',
      '',
      '=== modules ===',
      '(no module evidence)',
      '',
      '=== status.json ===',
      '(none)',
      '',
      '=== config.json ===',
      '(none)',
      '',
      '=== supervise.log ===',
      '(not found)',
      '',
      '=== start_capture.log ===',
      '(empty)',
      '',
      '=== daemon.log ===',
      '(empty)',
      '',
    ].join('\n'));
  });

  test('a daemon that stopped writing status.json shows as stale', () => {
    const status = { daemonVersion: '1.4.2', addonVersion: '1.4.0', connected: true, lastSyncAt: NOW_SEC - 1300, updatedAt: NOW_SEC - 1200, eventsSyncedTotal: 12345 };
    const report = buildDiagnosticsReport({ status, config: null, meta: { appVersion: '1.4.2', os: 'X11; Linux', now: NOW } });
    assert.deepEqual(block(report, 'Quorvane Zevovevor - diagnostics').slice(2), ['App version: 1.4.2', 'Daemon version: 1.4.2', 'OS: X11; Linux']);
    assert.deepEqual(block(report, '=== health ==='), [
      '=== health ===', 'Health: stale', 'Last sync: 21 minutes ago', 'Events synced: 12,345', 'Addon version: 1.4.0', 'Last error: (none)',
    ]);
  });

  test('accounts per profile, in profile order, with duplicates under their own keys and masked slices', () => {
    const main = SV('WoW', 'MAIN');
    const dup = SV('Other WoW', 'MAIN');
    const era = SV('WoW', 'ERA1', 'QuorvaneEra.lua', '_classic_era_');
    const config = {
      paired: true,
      savedVariablesPath: main,
      profiles: {
        zz_new: { accounts: [{ savedVariablesPath: SV('New', 'N1', 'X.lua', '_new_') }] },
        classic_era: { savedVariablesPath: era },
        anniversary: { accounts: [{ savedVariablesPath: main }, { savedVariablesPath: dup }] },
      },
    };
    const status = {
      profiles: {
        anniversary: {
          accounts: {
            // keys as the daemon writes them for two paths with one account id
            [`MAIN@${fnv(main)}`]: { connected: true, eventsSyncedTotal: 7 },
            [`MAIN@${fnv(dup)}`]: { connected: false, lastError: { code: 'no_db', authToken: 'hidden-value' } },
          },
        },
        classic_era: { accounts: { ERA1: { connected: false, lastError: 'guild server unreachable' } } },
      },
    };
    const lines = block(buildDiagnosticsReport({ status, config, meta: { now: NOW } }), '=== accounts ===');
    assert.deepEqual(lines, [
      '=== accounts ===',
      '-- Anniversary (TBC) --',
      `  [primary] Account MAIN@${fnv(main)}: connected · events=7`,
      `  Account MAIN@${fnv(dup)}: disconnected error={"code":"no_db","authToken":"<redacted>"} · events=0`,
      '-- Classic Era --',
      '  [primary] Account ERA1: disconnected error=guild server unreachable · events=0',
      '-- Zz New --',
      '  [primary] Account N1: not yet reported · events=0',
    ]);
  });

  test('module evidence per profile: states, details in order, accounts; top-level modules stay raw only', () => {
    const status = {
      modules: { core: { healthy: false } },
      profiles: {
        anniversary: {
          modules: {
            core: { healthy: true },
            crafting: { healthy: false, phase: 'generated_courier', deliveryState: 'courier_written', sourceRevision: 0, cursor: null, digest: 'abc', checkpointStatus: 'ok', terminalCheckpointStatus: 'done', lastError: { message: 'late' }, retryDelayMs: 5000 },
            world_buffs: { healthy: false, lastError: { code: 'E42' }, accounts: { MAIN: { healthy: true }, ALT: { healthy: false }, NEW: {} } },
            shiny: 'not an object',
            mystery: {},
          },
        },
        classic_era: { modules: 'nope' },
        other: { accounts: {} },
      },
    };
    const lines = block(buildDiagnosticsReport({ status, config: null, meta: { now: NOW } }), '=== modules ===');
    assert.deepEqual(lines, [
      '=== modules ===',
      '-- Anniversary (TBC) --',
      '  Core: healthy',
      '  Crafting: courier written (WoW acceptance unconfirmed) · revision=0 · digest=abc · checkpoint=ok · terminal=done · error=error: late · retry=5000ms',
      '  World Buffs: degraded · error=E42',
      '    Account MAIN: healthy',
      '    Account ALT: degraded',
      '    Account NEW: pending',
      '  mystery: pending',
    ]);
  });

  test('no credential value leaves in any section, log tails included', () => {
    const token = 'zv_live_9f8e7d6c5b4a';
    const config = {
      paired: true,
      endpoint: 'https://raid.example',
      zevovevorToken: token,
      profiles: { classic_era: { Auth: { refresh: 'rf-"quoted"\\-secret' } } },
    };
    const status = { daemonVersion: '1.4.2', lastError: `401 for token ${token}`, updatedAt: NOW_SEC };
    const report = buildDiagnosticsReport({
      status,
      config,
      superviseLog: `started\nusing bearer ${token}\nrefresh rf-"quoted"\\-secret\n`,
      startCaptureLog: 'spawned\n',
      daemonLog: `${token}${token}\n`,
      meta: { now: NOW, os: 'ua' },
    });
    assert.equal(report.includes(token), false);
    assert.equal(report.includes('rf-"quoted"'), false, 'raw form');
    assert.equal(report.includes('rf-\\"quoted'), false, 'JSON-escaped form');
    assert.ok(report.includes(`Last error: 401 for token ${REDACTED}`));
    assert.deepEqual(block(report, '=== supervise.log ==='), ['=== supervise.log ===', 'started', `using bearer ${REDACTED}`, `refresh ${REDACTED}`]);
    assert.deepEqual(block(report, '=== daemon.log ==='), ['=== daemon.log ===', `${REDACTED}${REDACTED}`]);
    assert.ok(report.includes('"endpoint": "https://raid.example"'));
  });

  test('a log that could not be read says so, with the reason when known', () => {
    const report = buildDiagnosticsReport({
      superviseLog: null, startCaptureLog: null, daemonLog: 'ok\n',
      meta: { now: NOW, logErrors: { 'supervise.log': 'stream did not contain valid UTF-8' } },
    });
    assert.deepEqual(block(report, '=== supervise.log ==='), ['=== supervise.log ===', '(not found)', 'read_log: stream did not contain valid UTF-8']);
    assert.deepEqual(block(report, '=== start_capture.log ==='), ['=== start_capture.log ===', '(not found)']);
  });

  test('maps that are not objects are skipped without throwing, and a bad time is replaced', () => {
    for (const [status, config] of [
      [{ profiles: [] }, { profiles: 'x' }],
      [{ profiles: { a: null } }, { profiles: { a: 5 } }],
      [[], 'text'],
    ]) {
      const report = buildDiagnosticsReport({ status, config, meta: { now: new Date(NaN) } });
      assert.match(report, /^Quorvane Zevovevor - diagnostics\nGenerated: \d{4}-\d\d-\d\dT/);
      assert.ok(report.endsWith('\n'));
    }
  });
});

describe('the free-text masker', () => {
  test('longer values first, short values not hunted, regex characters taken literally', () => {
    const mask = createSecretMasker(new Set(['abcd', 'abcdefgh', 'a.b*c+d?']));
    assert.equal(mask('x abcdefgh y abcd z a.b*c+d? aXbc'), `x ${REDACTED} y ${REDACTED} z ${REDACTED} aXbc`);
    const report = buildDiagnosticsReport({ config: { token: 'abc', pin: 'abc' }, meta: { now: NOW } });
    assert.ok(report.includes('"pin": "abc"'), 'a three-letter value is masked in its field only');
  });
});

