// The healthy dot's pulse is drawn in held steps, ten a second: each step of
// its 2.6 s holds the ease-out curve's value at the step's middle, from the
// dot's own size to a disc 5 px wider on each side, fading out. Checked here
// against the curve itself, for each dot size the style sheet draws.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

const sheet = fs.readFileSync(new URL('../../src/styles.css', import.meta.url), 'utf8');

/** cubic-bezier(0, 0, 0.58, 1) at progress t. */
function easeOut(t) {
  const x = (s) => 3 * (1 - s) * s * s * 0.58 + s ** 3;
  const y = (s) => 3 * (1 - s) * s * s + s ** 3;
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 60; i += 1) {
    const mid = (lo + hi) / 2;
    if (x(mid) < t) lo = mid;
    else hi = mid;
  }
  return y((lo + hi) / 2);
}

function keyframes(name) {
  const body = sheet.match(new RegExp(`@keyframes ${name} \\{([\\s\\S]*?)\\n\\}`))?.[1];
  assert.ok(body, `@keyframes ${name}`);
  return [...body.matchAll(/([\d.]+)% \{ transform: scale\(([\d.]+)\); opacity: ([\d.]+); \}/g)]
    .map(([, at, scale, opacity]) => ({ at: Number(at), scale: Number(scale), opacity: Number(opacity) }));
}

const STEPS = 26; // 2.6 s at ten changes a second

test('each size\'s ring holds the ease-out value at the middle of each tenth of a second', () => {
  for (const [name, dot] of [['pulse-7', 7], ['pulse-8', 8], ['pulse-10', 10]]) {
    const from = dot / (dot + 10);
    const stops = keyframes(name);
    assert.equal(stops.length, STEPS + 1, name);
    stops.forEach((stop, i) => {
      const y = easeOut((Math.min(i, STEPS - 1) + 0.5) / STEPS);
      assert.ok(Math.abs(stop.at - (100 * i) / STEPS) < 1e-3, `${name} stop ${i} at ${stop.at}%`);
      assert.ok(Math.abs(stop.scale - (from + (1 - from) * y)) < 2e-4, `${name} stop ${i} scale ${stop.scale}`);
      assert.ok(Math.abs(stop.opacity - (1 - y)) < 2e-4, `${name} stop ${i} opacity ${stop.opacity}`);
    });
  }
});

test('the steps are held, not eased between, and the cycle stays 2.6 s', () => {
  const rules = [...sheet.matchAll(/animation: (pulse-\d+) ([\d.]+s) (\S+) infinite;/g)].map((m) => m.slice(1));
  assert.deepEqual(rules, [['pulse-7', '2.6s', 'step-end'], ['pulse-8', '2.6s', 'step-end'], ['pulse-10', '2.6s', 'step-end']]);
});
