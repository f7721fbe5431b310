// Soak: the real host on a linked install, hidden for SOAK_MINUTES (default
// 60) while the simulated daemon rewrites status.json every second, its
// supervisor is killed at random every SOAK_KILL_MINUTES (default "2-5"), and
// the window is opened from the tray and closed again every
// SOAK_WINDOW_MINUTES (default "4-8"). Prints, beside a baseline minute taken
// in the same run (the second minute after boot):
//   - memory of the host and its web engine processes, and its growth per
//     hour (slope of the per-minute medians);
//   - the host's open descriptors and threads, its child processes, zombies;
//   - the gaps between the page's status polls (the host's opens of
//     status.json, seen through inotify);
//   - the silent restarts and notifications, against what the health rules
//     give for the daemon's outages as status.json showed them.
// Goals: no growth beyond noise, no leaked descriptor, thread or zombie,
// every poll gap within 0.5 s of 5 s, exactly the restarts and
// notifications the rules give. Run through bench/soak/run.sh.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { lockPid, pidAlive } from '../../gui/tests/e2e/support/host-app.js';
import { startWindowManager } from '../../gui/tests/e2e/support/window-manager.js';
import { startSettled } from '../../gui/tests/e2e/settled-install.js';

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const minutes = Number(process.env.SOAK_MINUTES || 60);
const range = (text, fallback) => {
  const [lo, hi] = String(text || fallback).split('-').map(Number);
  return [lo, Number.isFinite(hi) ? hi : lo];
};
const killEvery = range(process.env.SOAK_KILL_MINUTES, '2-5');
const windowEvery = range(process.env.SOAK_WINDOW_MINUTES, '4-8');
const pageSize = 4096;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const randomMs = ([lo, hi]) => (lo + Math.random() * (hi - lo)) * 60000;

// The health rules, as the member's documentation states them: a boot grace
// of 90 s, a problem sustained for 180 s earns one silent restart, and one
// still there 60 s after the restart earns a notification, at most one per
// 15 minutes. Polls are 5 s apart, so each boundary may move by a poll.
const RULES = { graceS: 90, sustainS: 180, recoverGraceS: 60, cooldownS: 900, pollS: 5 };

function readProc(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { pid, comm: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')), state: fields[0], ppid: Number(fields[1]), rss: Number(fields[21]) };
  } catch {
    return null;
  }
}

// Groups open times (ms, ascending) into rounds: an open within a second of
// its round's first open belongs to that round.
function pollRounds(times) {
  const rounds = [];
  for (const t of times) {
    const last = rounds.at(-1);
    if (last && t - last.at < 1000) last.opens += 1;
    else rounds.push({ at: t, opens: 1 });
  }
  return rounds;
}

function allProcs() {
  return fs.readdirSync('/proc').filter((e) => /^\d+$/.test(e)).map((e) => readProc(Number(e))).filter(Boolean);
}

function descendants(rootPid, procs) {
  const out = [];
  const walk = (pid) => {
    for (const p of procs) if (p.ppid === pid) { out.push(p); walk(p.pid); }
  };
  walk(rootPid);
  return out;
}

/** One look at the host: memory of it and its engine, descriptors, threads, children, zombies. */
function sample(hostPid) {
  const procs = allProcs();
  const host = procs.find((p) => p.pid === hostPid);
  const below = descendants(hostPid, procs);
  const engine = below.filter((p) => p.comm.startsWith('QtWebEngine'));
  const threads = Number(/Threads:\s+(\d+)/.exec(fs.readFileSync(`/proc/${hostPid}/status`, 'utf8'))[1]);
  return {
    at: Date.now(),
    rssMiB: ((host ? host.rss : 0) + engine.reduce((s, p) => s + p.rss, 0)) * pageSize / 1048576,
    fds: fs.readdirSync(`/proc/${hostPid}/fd`).length,
    threads,
    children: procs.filter((p) => p.ppid === hostPid && !p.comm.startsWith('QtWebEngine')).length,
    zombies: below.filter((p) => p.state === 'Z').length,
  };
}

/**
 * ok or not, as the page's alarm tone will read status.json: the simulated
 * daemon rewrites it every second while its supervisor lives, and the page
 * calls it stale 600 s after the last write. (Reading the file here would
 * show up as a poll in the open counts.)
 */
function toneFromSupervisor(lastAliveAt) {
  return Date.now() - lastAliveAt <= 600000 ? 'ok' : 'bad';
}

/**
 * The restarts and notifications the rules give for a second-by-second tone
 * series starting at the dashboard's mount: [fewest, most], the span coming
 * from poll timing at each boundary.
 */
function allowedByRules(series) {
  const episodes = [];
  let start = null;
  series.forEach(({ t, tone }, i) => {
    if (tone !== 'ok' && t >= RULES.graceS && start === null) start = t;
    if ((tone === 'ok' || i === series.length - 1) && start !== null) {
      episodes.push(t - start);
      start = null;
    }
  });
  const count = (pred) => episodes.filter(pred).length;
  const restarts = [count((l) => l >= RULES.sustainS + RULES.pollS), count((l) => l >= RULES.sustainS - RULES.pollS)];
  const popupAt = RULES.sustainS + RULES.recoverGraceS;
  const notifications = [
    Math.min(count((l) => l >= popupAt + 2 * RULES.pollS), Math.ceil(series.length / RULES.cooldownS)),
    count((l) => l >= popupAt - 2 * RULES.pollS),
  ];
  return { episodes, restarts, notifications };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? NaN;
function slopePerHour(points) {
  const n = points.length;
  if (n < 2) return NaN;
  const mx = points.reduce((s, p) => s + p.x, 0) / n;
  const my = points.reduce((s, p) => s + p.y, 0) / n;
  const num = points.reduce((s, p) => s + (p.x - mx) * (p.y - my), 0);
  const den = points.reduce((s, p) => s + (p.x - mx) ** 2, 0);
  return den === 0 ? 0 : (num / den) * 60;  // x in minutes
}

async function main() {
  const wm = await startWindowManager();
  const s = await startSettled();
  const { app, sandbox } = s;
  const hostPid = app.host.child.pid;
  const mountedAt = Date.now();
  await app.browser.close();  // measure the host alone, with no debugger attached
  app.browser = null;

  const opens = [];
  const watcher = spawn('python3', [path.join(here, 'status-opens.py'), sandbox.dataFolder], { stdio: ['ignore', 'pipe', 'inherit'] });
  let pending = '';
  watcher.stdout.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines) {
      const [at, name] = line.split(' ');
      if (name === 'status.json') opens.push(Number(at));
    }
  });

  const samples = [];
  const tones = [];
  let lastAliveAt = Date.now();
  // The window's first showing costs the engine its compositing buffers
  // once; that happens before the baseline minute, so the baseline holds it.
  await app.trayItem.activate();
  await sleep(3000);
  await run('wmctrl', ['-c', 'Quorvane Zevovevor']).catch(() => {});
  let kills = 0;
  let windowOpens = 0;
  const endAt = mountedAt + minutes * 60000;
  let nextKill = Date.now() + randomMs(killEvery);
  let nextWindow = Date.now() + randomMs(windowEvery);
  let nextSample = Date.now();
  console.log(`soak: ${minutes} min, supervisor killed every ${killEvery.join('-')} min, window every ${windowEvery.join('-')} min`);
  while (Date.now() < endAt) {
    const now = Date.now();
    const supervisor = lockPid(sandbox);
    if (supervisor && pidAlive(supervisor)) lastAliveAt = now;
    tones.push({ t: Math.round((now - mountedAt) / 1000), tone: toneFromSupervisor(lastAliveAt) });
    if (now >= nextSample) {
      samples.push(sample(hostPid));
      nextSample = now + 10000;
    }
    if (now >= nextKill) {
      const pid = lockPid(sandbox);
      if (pid && pidAlive(pid)) {
        process.kill(pid, 'SIGKILL');
        kills += 1;
      }
      nextKill = now + randomMs(killEvery);
    }
    if (now >= nextWindow) {
      await app.trayItem.activate();
      windowOpens += 1;
      await sleep(3000);
      await run('wmctrl', ['-c', 'Quorvane Zevovevor']).catch(() => {});
      nextWindow = Date.now() + randomMs(windowEvery);
    }
    if (app.host.child.exitCode !== null || app.host.child.signalCode !== null) {
      console.log(`the host ended: ${app.host.child.exitCode ?? app.host.child.signalCode}`);
      break;
    }
    await sleep(1000);
  }

  const startLog = fs.readFileSync(path.join(sandbox.dataFolder, 'start_capture.log'), 'utf8');
  const restarts = startLog.split('\n').filter((l) => l.includes('spawned daemon supervise')).length - 1;
  const notifications = app.notifications.received.length;
  watcher.kill();
  const last = sample(hostPid);
  await app.stop();
  await wm.stop();

  // The baseline minute: the second minute after the dashboard's mount.
  const inMinute = (m) => samples.filter((x) => x.at >= mountedAt + m * 60000 && x.at < mountedAt + (m + 1) * 60000);
  const baseline = inMinute(1);
  const lastMinute = samples.filter((x) => x.at >= samples.at(-1).at - 60000);
  const perMinute = [];
  for (let m = 1; m < minutes; m += 1) {
    const xs = inMinute(m);
    if (xs.length) perMinute.push({ x: m, y: median(xs.map((x) => x.rssMiB)) });
  }
  const med = (xs, key) => median(xs.map((x) => x[key]));
  const row = (label, key, unit, d = 0) => {
    const b = med(baseline, key), e = med(lastMinute, key);
    console.log(`  ${label.padEnd(24)} ${`${b.toFixed(d)}${unit}`.padStart(12)} ${`${e.toFixed(d)}${unit}`.padStart(12)}   max ${Math.max(...samples.map((x) => x[key])).toFixed(d)}${unit}`);
  };
  const elapsedMin = (samples.at(-1).at - mountedAt) / 60000;
  console.log(`ran ${elapsedMin.toFixed(1)} min: supervisor killed ${kills} times, window opened and closed ${windowOpens} times`);
  console.log(`  ${''.padEnd(24)} ${'baseline min'.padStart(12)} ${'last min'.padStart(12)}`);
  row('memory host+engine', 'rssMiB', ' MiB', 1);
  console.log(`  ${'memory per minute'.padEnd(24)} ${perMinute.map((p) => p.y.toFixed(0)).join(' ')} MiB`);
  console.log(`  ${'memory growth'.padEnd(24)} ${slopePerHour(perMinute).toFixed(1)} MiB per hour (slope of ${perMinute.length} per-minute medians; goal: noise)`);
  row('host descriptors', 'fds', '');
  row('host threads', 'threads', '');
  row('child processes', 'children', '');
  row('zombies', 'zombies', '');
  console.log(`  at the end: ${last.fds} descriptors, ${last.threads} threads, ${last.children} children, ${last.zombies} zombies (goal: as at the baseline, no zombie)`);

  // A poll round is a burst of opens: the poll's own read, and the Status
  // view's read of its own when the window opens on it, come within a
  // second of each other; rounds start 5 s apart.
  const rounds = pollRounds(opens.filter((t) => t >= mountedAt + 60000));
  const gaps = rounds.slice(1).map((r, i) => (r.at - rounds[i].at) / 1000);
  const off = gaps.filter((g) => Math.abs(g - 5) > 0.5);
  const sizes = new Map();
  for (const r of rounds) sizes.set(r.opens, (sizes.get(r.opens) || 0) + 1);
  console.log(`  poll gaps after minute 1: ${gaps.length}, min ${Math.min(...gaps).toFixed(2)} s, median ${median(gaps).toFixed(2)} s, max ${Math.max(...gaps).toFixed(2)} s; outside 5.0 +- 0.5 s: ${off.length}${off.length ? ` [${off.slice(0, 10).map((g) => g.toFixed(2)).join(', ')}]` : ''}`);
  console.log(`  status.json opens per poll round: ${[...sizes].sort((a, b) => a[0] - b[0]).map(([n, c]) => `${n}: ${c} rounds`).join(', ')}`);

  const rules = allowedByRules(tones);
  const inSpan = (x, [lo, hi]) => x >= lo && x <= hi;
  console.log(`  outages seen in status.json: ${rules.episodes.length} [${rules.episodes.map((l) => `${l} s`).join(', ')}]`);
  console.log(`  silent restarts: ${restarts}, rules give ${rules.restarts.join('..')}: ${inSpan(restarts, rules.restarts) ? 'as the rules give' : 'NOT as the rules give'}`);
  console.log(`  notifications: ${notifications}, rules give ${rules.notifications.join('..')}: ${inSpan(notifications, rules.notifications) ? 'as the rules give' : 'NOT as the rules give'}`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
