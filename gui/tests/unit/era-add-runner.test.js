// The Add Classic Era flow wired to the daemon and config.json, over the
// fake shell: the commands it runs and the configuration it writes.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createBridge } from '../../src/lib/host/bridge.js';
import { UNREADABLE_CONFIG } from '../../src/lib/host/bridge-texts.js';
import { createEraAddRunner } from '../../src/lib/flows/classic-era-setup/era-add-runner.js';
import { createFakeShellApi } from '../support/fake-shell-api.js';

const era = (account) => `C:\\WoW\\_classic_era_\\WTF\\Account\\${account}\\SavedVariables\\QuorvaneEra.lua`;
const ANN = 'C:\\WoW\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua';

const DETECT = `[info] scanning C:\\WoW\n${JSON.stringify({
  candidates: [ANN],
  entries: [{ path: ANN, fresh: false }],
  era: [
    { primary: era('MAIN'), files: { 'QuorvaneEra.lua': true } },
    { primary: era('ALT'), files: { 'QuorvaneEra.lua': false } },
  ],
}, null, 2)}\n`;

const ERA_ADDONS = 'C:\\WoW\\_classic_era_\\Interface\\AddOns';
const INSTALLED = () => JSON.stringify({ ok: true, installed: ['Quorvane'] });

function setup({ config, stub = () => ({ ok: true }), detect = () => DETECT, write, install = INSTALLED } = {}) {
  // config.json as the page writes it: two-space JSON, one trailing newline.
  const state = { config: config === undefined ? null : `${JSON.stringify(config, null, 2)}\n` };
  const fake = createFakeShellApi({
    handlers: {
      run_daemon: ({ args }) => {
        if (args[0] === 'detect-wow') return detect(args);
        if (args[0] === 'init-saved-variables') return JSON.stringify(stub(args[2]));
        if (args[0] === 'install-addons') return install(args);
        throw `unexpected ${args.join(' ')}`;
      },
      read_config: () => state.config,
      write_config: ({ json }) => {
        if (write) write(json);
        state.config = json;
        return null;
      },
    },
  });
  const bridge = createBridge({ getShell: () => fake.shell });
  const states = [];
  const flow = createEraAddRunner({ bridge, onState: (s) => states.push(s) });
  return { fake, state, flow, states };
}

describe('Add Classic Era over the daemon', () => {
  test('detects without options, stubs the fresh account, writes only profiles.classic_era, installs its add-ons', async () => {
    const config = {
      paired: true,
      savedVariablesPath: ANN,
      endpoint: 'https://guild.example',
      profiles: { anniversary: { savedVariablesPath: ANN, accounts: [{ savedVariablesPath: ANN }], paired: true } },
    };
    const { fake, state, flow, states } = setup({ config });
    await flow.start();
    assert.equal(states.at(-1).step, 'confirm');
    await flow.confirm();
    assert.deepEqual(states.at(-1), { step: 'done', skipped: [] });
    assert.deepEqual(fake.callsTo('run_daemon').map((c) => c.args.args), [
      ['detect-wow'],
      ['init-saved-variables', '--path', era('ALT')],
      ['install-addons', '--addons-dir', ERA_ADDONS, '--profile', 'classic_era'],
    ]);
    const written = JSON.parse(state.config);
    assert.deepEqual(written, {
      ...config,
      profiles: {
        anniversary: config.profiles.anniversary,
        classic_era: {
          savedVariablesPath: era('MAIN'),
          accounts: [{ savedVariablesPath: era('MAIN') }, { savedVariablesPath: era('ALT') }],
          manageAddons: true,
          modules: {},
          paired: false,
        },
      },
    });
    assert.ok(state.config.endsWith('}\n'));
  });

  test('a failed stub run skips that account', async () => {
    const { state, flow, states } = setup({
      config: undefined,
      stub: () => { throw 'init failed'; },
    });
    await flow.start();
    await flow.confirm();
    assert.deepEqual(states.at(-1), { step: 'done', skipped: [era('ALT')] });
    assert.deepEqual(Object.keys(JSON.parse(state.config)), ['profiles']);
  });

  test('a configuration that is not JSON is an error and stays as it was', async () => {
    const { state, flow, states } = setup({ config: undefined });
    const damaged = '{"paired":true,"endpoint":"https://guild.example","profiles":{"anniv';
    state.config = damaged;
    await flow.start();
    await flow.confirm();
    assert.deepEqual(states.at(-1), { step: 'error', error: UNREADABLE_CONFIG });
    assert.equal(state.config, damaged);
  });

  test('a failed detection run and a failed write become the flow error', async () => {
    const detectFails = setup({ detect: () => { throw 'daemon exited with status 2: bad option'; } });
    await detectFails.flow.start();
    assert.deepEqual(detectFails.states.at(-1), { step: 'error', error: 'daemon exited with status 2: bad option' });

    const writeFails = setup({ config: {}, write: () => { throw 'failed to write config.json: disk full (os error 28)'; } });
    await writeFails.flow.start();
    await writeFails.flow.confirm();
    assert.deepEqual(writeFails.states.at(-1), { step: 'error', error: 'failed to write config.json: disk full (os error 28)' });
  });

  test('a failed add-on install is the flow error, with the accounts already saved', async () => {
    const cases = [
      ['the daemon says why', () => JSON.stringify({ ok: false, error: 'AddOns folder is read-only' }),
        "Couldn't install the Classic Era add-on: AddOns folder is read-only"],
      ['the run fails', () => { throw 'daemon exited with status 1: simulated failure'; },
        "Couldn't install the Classic Era add-on: daemon exited with status 1: simulated failure"],
      // An install that printed no result confirmed nothing: not a success.
      ['the daemon prints no result', () => '[info] copying add-ons\n',
        "Couldn't install the Classic Era add-on: the daemon printed no result"],
    ];
    for (const [name, install, error] of cases) {
      const { state, flow, states } = setup({ config: {}, install });
      await flow.start();
      await flow.confirm();
      assert.deepEqual(states.at(-1), { step: 'error', error }, name);
      assert.equal(JSON.parse(state.config).profiles.classic_era.accounts.length, 2, `${name}: the profile is saved`);
    }
  });

  test('a daemon that prints no era list leaves the flow empty', async () => {
    const { flow, states } = setup({ detect: () => JSON.stringify({ candidates: [ANN] }) });
    await flow.start();
    assert.deepEqual(states.at(-1), { step: 'empty' });
  });
});
