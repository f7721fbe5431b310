// When a program read status.json, from its own system calls: traced with
// strace for a number of seconds (the tracing slows the program, so callers
// do it outside their CPU windows). Both the host's poll and the baseline's
// timer read that file once per round, so the gaps between rounds are their
// cadence, and a round with more than one open is a second reader (a view
// reading it again after the poll) that costs a channel round trip each time.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Opens less than this after the round's first belong to the same round.
const ROUND_MS = 1000;

// The rounds in which `pid` read status.json: { at (ms since the epoch of
// the round's first open), opens (how many times it was opened in it) }.
export async function statusReadRounds(pid, seconds) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-bench-strace-'));
  const out = path.join(dir, 'trace');
  const strace = spawn('strace', ['-f', '-ttt', '-e', 'trace=openat', '-o', out, '-p', String(pid)], { stdio: 'ignore' });
  await new Promise((r) => setTimeout(r, seconds * 1000));
  strace.kill('SIGINT');
  await new Promise((r) => strace.once('exit', r));
  const opens = fs.readFileSync(out, 'utf8').split('\n').filter((l) => l.includes('status.json'))
    .map((l) => Number(l.split(/\s+/)[1]) * 1000);
  fs.rmSync(dir, { recursive: true, force: true });
  const rounds = [];
  for (const t of opens) {
    const last = rounds[rounds.length - 1];
    if (last && t - last.at < ROUND_MS) last.opens += 1;
    else rounds.push({ at: t, opens: 1 });
  }
  return rounds;
}

// "N gaps, min, max, within 5.0 +- 0.5 s; opens per round" for printing.
export function describeRounds(rounds) {
  if (rounds.length === 0) return 'no reads of status.json seen';
  const gaps = rounds.slice(1).map((r, i) => (r.at - rounds[i].at) / 1000);
  const opens = rounds.map((r) => r.opens);
  const within = gaps.every((g) => Math.abs(g - 5) <= 0.5);
  const range = gaps.length > 0
    ? `${gaps.length} gaps, min ${Math.min(...gaps).toFixed(2)} s, max ${Math.max(...gaps).toFixed(2)} s, `
      + `all within 5.0 +- 0.5 s: ${within ? 'yes' : 'no'}`
    : 'one round, no gap';
  return `${range}; status.json opened ${Math.min(...opens)}-${Math.max(...opens)} times per round (goal: 1)`;
}
