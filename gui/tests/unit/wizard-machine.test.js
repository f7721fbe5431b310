import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { STEPS, createMachine } from '../../src/lib/wizard/wizard-machine.js';

const REQUIRED = STEPS.slice(0, 5);

describe('createMachine', () => {
  test('the six steps in order', () => {
    assert.deepEqual(STEPS, ['welcome', 'detect-wow', 'pair', 'install-addons', 'register-autostart', 'done']);
  });

  const starts = [
    ['a true first run', [], 'welcome'],
    ['a bare WoW path', ['welcome', 'detect-wow'], 'pair'],
    ['proof of a finished setup', REQUIRED, 'done'],
    ['a gap in the list', ['welcome', 'pair'], 'detect-wow'],
  ];
  for (const [name, completed, current] of starts) {
    test(`${name} starts at ${current}, from a list or { completed }`, () => {
      for (const machine of [createMachine(completed), createMachine({ completed })]) {
        assert.equal(machine.current(), current);
        assert.equal(machine.status(current), current === 'done' || !completed.includes(current) ? 'active' : 'ok');
        for (const step of completed) assert.equal(machine.status(step), 'ok');
        assert.equal(machine.isComplete(), current === 'done');
        assert.equal(machine.firstIncompleteStep(), current === 'done' ? null : current);
      }
    });
  }

  test('done is never ok, even when listed as completed', () => {
    const machine = createMachine([...REQUIRED, 'done']);
    assert.equal(machine.status('done'), 'active');
  });
});

describe('machine operations', () => {
  test('succeed moves to the first incomplete step and clears its error', () => {
    const machine = createMachine([]);
    machine.succeed('welcome');
    assert.equal(machine.current(), 'detect-wow');
    assert.equal(machine.status('detect-wow'), 'active');
    machine.fail('detect-wow', 'no folder');
    machine.succeed('detect-wow');
    assert.deepEqual([machine.status('detect-wow'), machine.error('detect-wow')], ['ok', null]);
    assert.equal(machine.current(), 'pair');
    for (const step of ['pair', 'install-addons', 'register-autostart']) machine.succeed(step);
    assert.equal(machine.current(), 'done');
    assert.equal(machine.isComplete(), true);
  });

  test('fail holds the step with its message, "failed" when empty', () => {
    const machine = createMachine(['welcome', 'detect-wow']);
    for (const [message, expected] of [['Pairing failed', 'Pairing failed'], ['', 'failed'], [undefined, 'failed']]) {
      machine.fail('install-addons', message);
      assert.equal(machine.current(), 'install-addons');
      assert.equal(machine.status('install-addons'), 'error');
      assert.equal(machine.error('install-addons'), expected);
    }
    assert.equal(machine.firstIncompleteStep(), 'pair');
  });

  test('goto re-runs a finished step: active, current, error cleared', () => {
    const machine = createMachine(REQUIRED);
    machine.goto('pair');
    assert.deepEqual([machine.current(), machine.status('pair'), machine.error('pair')], ['pair', 'active', null]);
    assert.equal(machine.isComplete(), false);
    machine.succeed('pair');
    assert.equal(machine.current(), 'done');
  });

  test('succeeding an out-of-order step goes back to the first gap', () => {
    const machine = createMachine([]);
    machine.succeed('pair');
    assert.equal(machine.current(), 'welcome');
  });

  test('every operation naming an unknown step throws', () => {
    const machine = createMachine([]);
    for (const call of [
      () => machine.status('nope'), () => machine.error('nope'), () => machine.succeed('nope'),
      () => machine.fail('nope', 'x'), () => machine.goto('nope'), () => createMachine(['nope']),
    ]) {
      assert.throws(call, { message: 'unknown step: nope' });
    }
  });
});
