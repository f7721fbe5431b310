// Daemon runner benchmarks through the real host:
//   1. run_daemon's round trip invoked from the page versus spawning the same
//      daemon directly (goal: ratio at most 1.5),
//   2. latency from a pairing line printed by the daemon to its pair://line
//      event arriving in the page, against the same lines read straight from
//      the daemon's pipe by this process.
// The host runs from a temporary bundle whose daemon is a tiny shell script,
// so the figures show the host's own cost, not the daemon's start-up.
// Run under a virtual display: bench/host/run-runner.sh.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { hostBinary, makeSandbox, startApp } from '../../gui/tests/e2e/support/host-app.js';

const rounds = Number(process.env.BENCH_ROUNDS || 40);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const DAEMON = `#!/bin/sh
case "$1" in
  pair)
    i=0
    while [ $i -lt 40 ]; do
      echo "{\\"event\\":\\"tick\\",\\"t\\":$(date +%s%6N)}"
      sleep 0.05
      i=$((i+1))
    done ;;
  *) echo '{"profiles":[{"id":"anniversary","displayName":"Anniversary (TBC)"}]}' ;;
esac
`;

function makeBundle(root) {
  const bundle = path.join(root, 'bundle');
  fs.mkdirSync(path.join(bundle, 'daemon'), { recursive: true });
  fs.copyFileSync(hostBinary, path.join(bundle, 'quorvane-zevovevor-bin'));
  fs.chmodSync(path.join(bundle, 'quorvane-zevovevor-bin'), 0o755);
  const daemon = path.join(bundle, 'daemon', 'quorvane-daemon.exe');
  fs.writeFileSync(daemon, DAEMON, { mode: 0o755 });
  return { binary: path.join(bundle, 'quorvane-zevovevor-bin'), daemon };
}

/** Latencies (µs) of the pairing lines read straight from the daemon's standard output. */
function pipeLatencies(program) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, ['pair'], { stdio: ['ignore', 'pipe', 'ignore'] });
    const seen = [];
    let pending = '';
    child.stdout.on('data', (chunk) => {
      const now = (performance.timeOrigin + performance.now()) * 1000;
      pending += chunk;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) seen.push(now - JSON.parse(line).t);
    });
    child.on('error', reject);
    child.on('close', () => resolve(seen));
  });
}

function spawnOnce(program, args) {
  return new Promise((resolve, reject) => {
    const t0 = performance.now();
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.on('error', reject);
    child.on('close', () => resolve({ ms: performance.now() - t0, out }));
  });
}

async function main() {
  const sandbox = makeSandbox('qz-bench-runner-');
  const { binary, daemon } = makeBundle(sandbox.root);
  fs.mkdirSync(sandbox.dataFolder, { recursive: true });
  fs.writeFileSync(path.join(sandbox.dataFolder, 'sim.json'), '{"retirement":"offline"}');
  const app = await startApp({ sandbox, binary });
  try {
    const viaPage = await app.page.evaluate(async (n) => {
      const times = [];
      for (let i = 0; i < n; i += 1) {
        const t0 = performance.now();
        await globalThis.quorvaneShell.core.invoke('run_daemon', { args: ['profile-manifest'] });
        times.push(performance.now() - t0);
      }
      return times;
    }, rounds);
    const direct = [];
    for (let i = 0; i < rounds; i += 1) direct.push((await spawnOnce(daemon, ['profile-manifest'])).ms);
    console.log(`run_daemon round trip (${rounds} rounds each, medians)`);
    console.log(`  through the page's invoke  ${median(viaPage).toFixed(2)} ms`);
    console.log(`  spawned directly           ${median(direct).toFixed(2)} ms`);
    console.log(`  ratio ${(median(viaPage) / median(direct)).toFixed(2)} (goal <= 1.50)`);

    const latencies = await app.page.evaluate(async () => {
      const shell = globalThis.quorvaneShell;
      const seen = [];
      let done;
      const finished = new Promise((r) => { done = r; });
      await shell.event.listen('pair://line', (e) => {
        const v = JSON.parse(e.payload);
        seen.push((performance.timeOrigin + performance.now()) * 1000 - v.t);
      });
      await shell.event.listen('pair://done', () => done());
      await shell.core.invoke('run_pair', {});
      await finished;
      return seen;
    });
    const fromPipe = await pipeLatencies(daemon);
    const ms = (us) => (us / 1000).toFixed(2);
    const sorted = [...latencies].sort((a, b) => a - b);
    console.log(`pairing line printed -> seen (${latencies.length} lines each, medians)`);
    console.log(`  as pair://line in the page  ${ms(median(latencies))} ms (90th percentile ${ms(sorted[Math.floor(sorted.length * 0.9)])} ms, max ${ms(sorted[sorted.length - 1])} ms)`);
    console.log(`  read from the pipe directly ${ms(median(fromPipe))} ms`);
    console.log(`  ratio ${(median(latencies) / median(fromPipe)).toFixed(2)}`);
  } finally {
    await app.stop();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
