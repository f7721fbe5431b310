// When a program opened status.json, from its own system calls: traced with
// strace for a number of seconds (the tracing slows the program, so callers
// do it outside their CPU windows). Both the host's poll and the baseline's
// timer read that file once per round, so the gaps are their cadence.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The times (ms since the epoch) at which `pid` opened status.json.
export async function statusReadTimes(pid, seconds) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-bench-strace-'));
  const out = path.join(dir, 'trace');
  const strace = spawn('strace', ['-f', '-ttt', '-e', 'trace=openat', '-o', out, '-p', String(pid)], { stdio: 'ignore' });
  await new Promise((r) => setTimeout(r, seconds * 1000));
  strace.kill('SIGINT');
  await new Promise((r) => strace.once('exit', r));
  const times = fs.readFileSync(out, 'utf8').split('\n').filter((l) => l.includes('status.json'))
    .map((l) => Number(l.split(/\s+/)[1]) * 1000);
  fs.rmSync(dir, { recursive: true, force: true });
  return times;
}
