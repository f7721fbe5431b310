import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { LINKED_PAUSE_MS, createWizardSteps } from '../../src/lib/wizard/wizard-steps.js';
import { STEPS, createMachine } from '../../src/lib/wizard/wizard-machine.js';
import { ADDONS_DIR_MISSING, PAIRING_FAILED } from '../../src/lib/wizard/wizard-texts.js';
import { createSession } from '../../src/lib/model/session.js';

const DIR = 'C:/WoW/_anniversary_/Interface/AddOns';
const fails = (text) => ({ fails: text });

/**
 * The steps over scripted calls, on a real step machine and session. Every
 * call and draw lands in one ordered log; a scripted answer `fails(text)`
 * rejects with the text, as the bridge does.
 */
function stepsWith({
  at = 'welcome', skipped = [], pair = { ok: true }, dir = DIR, install = { installed: [] }, autostart = { ok: true },
  capture = undefined, onRetired = true, started = { code: 'ABCD-1234' },
} = {}) {
  const log = [];
  const machine = createMachine(STEPS.slice(0, STEPS.indexOf(at))); // every step before `at` done
  const session = createSession();
  const state = { mounted: true };
  const answer = async (value) => {
    const settled = await value?.promise ?? value;
    if (settled?.fails !== undefined) throw settled.fails;
    return settled;
  };
  const steps = createWizardSteps({
    machine,
    session,
    findAccounts: async () => { log.push('find'); return { skipped }; },
    runPair: async (onStarted, opts) => {
      log.push(`pair:${opts.profile}`);
      const result = typeof pair === 'function' ? pair(state) : pair; // may leave the window first
      if (started) onStarted(started);
      return answer(result);
    },
    resolveAddonsDir: async () => { log.push('dir'); return dir; },
    installAddons: async ({ addonsDir, profile }) => { log.push(`install:${addonsDir}:${profile}`); return answer(install); },
    registerAutostart: async () => { log.push('autostart'); return answer(autostart); },
    startCapture: async () => { log.push('capture'); return answer(capture); },
    mounted: () => state.mounted,
    busy: (on) => log.push(on ? 'busy' : 'idle'),
    render: () => log.push(`render:${machine.current()}:${machine.status(machine.current())}`),
    drawCode: (code) => log.push(`code:${code.code}`),
    drawLinked: () => log.push('linked'),
    drawSkipped: (list) => log.push(`skipped:${list.join(',')}`),
    onRetired: onRetired ? () => log.push('retired') : null,
    sleep: async (ms) => { log.push(`sleep:${ms}`); },
    now: () => 1234,
  });
  return { steps, machine, session, log, state };
}

describe('the wizard\'s steps', () => {
  const cases = [
    ['find: the accounts found, the next step drawn', { at: 'detect-wow' }, 'detect-wow',
      ['busy', 'find', 'render:pair:active', 'idle']],
    ['find with accounts that could not be prepared: said under the next step', { at: 'detect-wow', skipped: ['B', 'C'] }, 'detect-wow',
      ['busy', 'find', 'render:pair:active', 'skipped:B,C', 'idle']],
    ['link: the code, "Linked!", the pause, the next step', { at: 'pair' }, 'pair',
      ['busy', 'pair:anniversary', 'code:ABCD-1234', 'idle', 'linked', `sleep:${LINKED_PAUSE_MS}`, 'render:install-addons:active', 'idle']],
    ['link refused by the server: its status is the step\'s error', { at: 'pair', pair: { ok: false, status: 'Code expired' } }, 'pair',
      ['busy', 'pair:anniversary', 'code:ABCD-1234', 'idle', 'render:pair:error', 'idle'], 'Code expired'],
    ['link with no result: the default failure', { at: 'pair', pair: null, started: null }, 'pair',
      ['busy', 'pair:anniversary', 'render:pair:error', 'idle'], PAIRING_FAILED],
    ['link withdrawn by the server: retired, nothing drawn', { at: 'pair', pair: { retired: true }, started: null }, 'pair',
      ['busy', 'pair:anniversary', 'idle', 'retired', 'idle']],
    ['install: into the folder, for the session\'s game', { at: 'install-addons' }, 'install-addons',
      ['busy', 'dir', `install:${DIR}:anniversary`, 'render:register-autostart:active', 'idle']],
    ['install without a folder: the missing-folder error, nothing installed', { at: 'install-addons', dir: null }, 'install-addons',
      ['busy', 'dir', 'render:install-addons:error', 'idle'], ADDONS_DIR_MISSING],
    ['install that fails to run', { at: 'install-addons', install: fails('failed to launch daemon: program not found') }, 'install-addons',
      ['busy', 'dir', `install:${DIR}:anniversary`, 'render:install-addons:error', 'idle'], 'failed to launch daemon: program not found'],
    ['autostart: registered, capture started, done', { at: 'register-autostart' }, 'register-autostart',
      ['busy', 'autostart', 'capture', 'render:done:active', 'idle']],
    ['autostart whose capture start fails: done all the same', { at: 'register-autostart', capture: fails('already running') }, 'register-autostart',
      ['busy', 'autostart', 'capture', 'render:done:active', 'idle']],
    ['autostart refused: the step\'s error, no capture', { at: 'register-autostart', autostart: fails('Access denied') }, 'register-autostart',
      ['busy', 'autostart', 'render:register-autostart:error', 'idle'], 'Access denied'],
    ['a step without work does nothing', { at: 'welcome' }, 'welcome', []],
  ];
  for (const [name, options, step, expected, error = null] of cases) {
    test(name, async () => {
      const { steps, machine, log } = stepsWith(options);
      await steps.runStep(step);
      assert.deepEqual(log, expected);
      assert.equal(machine.error(step) ?? null, error);
    });
  }

  test('the capture start is noted before it is asked for', async () => {
    const { steps, session } = stepsWith({ at: 'register-autostart' });
    await steps.runStep('register-autostart');
    assert.equal(session.captureStartedAt(), 1234);
  });

  test('one step at a time: a second run while one runs does nothing', async () => {
    let release;
    const held = { promise: new Promise((resolve) => { release = resolve; }) };
    const { steps, log } = stepsWith({ at: 'install-addons', install: held });
    const first = steps.runStep('install-addons');
    await new Promise((resolve) => setImmediate(resolve));
    await steps.runStep('install-addons');
    await steps.runStep('pair');
    release({ installed: [] });
    await first;
    assert.deepEqual(log, ['busy', 'dir', `install:${DIR}:anniversary`, 'render:register-autostart:active', 'idle']);
  });

  test('a wizard that left the window: a pairing that ends draws nothing, and no step runs', async () => {
    const { steps, machine, log } = stepsWith({
      at: 'pair',
      started: null,
      pair: (s) => { s.mounted = false; return { ok: false, status: 'Code expired' }; },
    });
    await steps.runStep('pair');
    assert.deepEqual(log, ['busy', 'pair:anniversary', 'idle']);
    assert.equal(machine.status('pair'), 'active', 'the failure is not kept for a wizard that is gone');
    await steps.runStep('pair');
    assert.deepEqual(log, ['busy', 'pair:anniversary', 'idle'], 'no step runs for a wizard that is gone');
  });

  test('a pairing that outlives the wizard: neither its code nor "Linked!" is drawn', async () => {
    const { steps, machine, log } = stepsWith({ at: 'pair', pair: (s) => { s.mounted = false; return { ok: true }; } });
    await steps.runStep('pair');
    assert.deepEqual(log, ['busy', 'pair:anniversary', 'idle']);
    assert.equal(machine.status('pair'), 'active');
  });
});
