import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createEraAddFlow } from '../../src/lib/flows/classic-era-setup/era-add-flow.js';

const era = (account) => `C:\\WoW\\_classic_era_\\WTF\\Account\\${account}\\SavedVariables\\QuorvaneEra.lua`;

/** A flow over scripted operations, recording states and calls. */
function flowWith({ detect, stubs = {}, save = async () => {} }) {
  const states = [];
  const stubCalls = [];
  const saved = [];
  const flow = createEraAddFlow({
    detect,
    initStub: async (path) => {
      stubCalls.push(path);
      const answer = Object.hasOwn(stubs, path) ? stubs[path] : { ok: true };
      if (answer instanceof Error) throw answer;
      return answer;
    },
    saveProfile: async (paths) => {
      saved.push(paths);
      await save(paths);
    },
    onState: (state) => states.push(state),
  });
  return { flow, states, stubCalls, saved };
}

const detectOf = (...entries) => async () => ({ era: entries });
const existing = (account) => ({ primary: era(account), files: { 'QuorvaneEra.lua': true } });
const fresh = (account) => ({ primary: era(account), files: { 'QuorvaneEra.lua': false } });

describe('createEraAddFlow', () => {
  test('detect, confirm, save: every account is watched', async () => {
    const { flow, states, stubCalls, saved } = flowWith({ detect: detectOf(existing('MAIN'), fresh('ALT')) });
    assert.equal(flow.step(), 'idle');
    await flow.start();
    assert.deepEqual(states.map((s) => s.step), ['detecting', 'confirm']);
    assert.deepEqual(states[1].list, [{ path: era('MAIN'), fresh: false }, { path: era('ALT'), fresh: true }]);
    await flow.confirm();
    assert.deepEqual(stubCalls, [era('ALT')], 'only fresh accounts get a stub');
    assert.deepEqual(saved, [[era('MAIN'), era('ALT')]]);
    assert.deepEqual(states.slice(2), [{ step: 'saving' }, { step: 'done', skipped: [] }]);
  });

  test('the second account fresh and its stub failing: done, that account skipped', async () => {
    for (const failure of [{ ok: false, error: 'denied' }, undefined, new Error('spawn failed')]) {
      const { flow, states, saved } = flowWith({ detect: detectOf(existing('MAIN'), fresh('ALT')), stubs: { [era('ALT')]: failure } });
      await flow.start();
      await flow.confirm();
      assert.deepEqual(saved, [[era('MAIN')]]);
      assert.deepEqual(states.at(-1), { step: 'done', skipped: [era('ALT')] });
    }
  });

  test('refused stub outcomes save nothing', async () => {
    const cases = [
      [[fresh('MAIN'), existing('ALT')], { [era('MAIN')]: { ok: false } },
        "Couldn't prepare your main Classic Era account folder (Account MAIN)."],
      [[fresh('MAIN'), fresh('ALT')], { [era('MAIN')]: { ok: false }, [era('ALT')]: { ok: 'true' } },
        'Could not prepare any Classic Era account folder.'],
    ];
    for (const [entries, stubs, error] of cases) {
      const { flow, states, saved } = flowWith({ detect: detectOf(...entries), stubs });
      await flow.start();
      await flow.confirm();
      assert.deepEqual(saved, []);
      assert.deepEqual(states.at(-1), { step: 'error', error });
    }
  });

  test('a primary path without an account key is named whole', async () => {
    const odd = '/g/_classic_era_/Saved/QuorvaneEra.lua';
    const { flow, states } = flowWith({
      detect: async () => ({ era: [{ primary: odd }, existing('ALT')] }), stubs: { [odd]: { ok: false } },
    });
    await flow.start();
    await flow.confirm();
    assert.equal(states.at(-1).error, `Couldn't prepare your main Classic Era account folder (Account ${odd}).`);
  });

  test('detection failing, finding nothing, confirm without candidates, saving failing', async () => {
    const failing = flowWith({ detect: async () => { throw 'daemon exited with code 1'; } });
    await failing.flow.start();
    assert.deepEqual(failing.states.at(-1), { step: 'error', error: 'daemon exited with code 1' });

    const empty = flowWith({ detect: async () => undefined });
    await empty.flow.start();
    assert.equal(empty.flow.step(), 'empty');
    await empty.flow.confirm();
    assert.deepEqual(empty.states.at(-1), { step: 'error', error: 'Nothing to add — detect again.' });

    const early = flowWith({ detect: detectOf(existing('MAIN')) });
    await early.flow.confirm();
    assert.deepEqual(early.states, [{ step: 'error', error: 'Nothing to add — detect again.' }]);

    const unsaved = flowWith({ detect: detectOf(existing('MAIN')), save: async () => { throw new Error('disk full'); } });
    await unsaved.flow.start();
    await unsaved.flow.confirm();
    assert.deepEqual(unsaved.states.at(-1), { step: 'error', error: 'disk full' });
  });

  test('retry detects again', async () => {
    let calls = 0;
    const { flow, states } = flowWith({ detect: async () => (++calls === 1 ? {} : { era: [existing('MAIN')] }) });
    await flow.start();
    assert.equal(flow.step(), 'empty');
    await flow.retry();
    assert.equal(flow.step(), 'confirm');
    assert.deepEqual(states.map((s) => s.step), ['detecting', 'empty', 'detecting', 'confirm']);
  });
});
