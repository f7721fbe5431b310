// CPU time of a program and its web engine processes, read from /proc: per
// process (for totals) and per thread (for breakdowns). A capture daemon the
// host started is not the host's own cost and is left out.
import fs from 'node:fs';

export const clockTicks = 100;  // USER_HZ on Linux

function readStat(file) {
  const stat = fs.readFileSync(file, 'utf8');
  const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { comm, ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), rss: Number(fields[21]) };
}

// The program `rootPid` and its QtWebEngineProcess descendants.
export function processTree(rootPid) {
  const all = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const info = readStat(`/proc/${entry}/stat`);
      let role = '';
      if (info.comm.startsWith('QtWebEngine')) {
        const cmd = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
        role = (/--type=([\w-]+)/.exec(cmd) || [])[1] || '';
      }
      all.set(Number(entry), { pid: Number(entry), role, ...info });
    } catch { /* gone */ }
  }
  const tree = [];
  const walk = (pid) => {
    if (!all.has(pid)) return;
    if (pid === rootPid || all.get(pid).comm.startsWith('QtWebEngine')) tree.push(all.get(pid));
    for (const [child, info] of all) if (info.ppid === pid) walk(child);
  };
  walk(rootPid);
  return tree;
}

function contextSwitches(file) {
  const status = fs.readFileSync(file, 'utf8');
  const count = (name) => Number((new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status) || [])[1] || 0);
  return count('voluntary_ctxt_switches') + count('nonvoluntary_ctxt_switches');
}

// A thread's time on a CPU in nanoseconds, from the scheduler's own count
// (the first field of schedstat), or null where the kernel keeps none. The
// ticks of stat are charged in 10 ms steps, too coarse for a thread that
// wakes for a millisecond every few seconds over a window of a minute.
function runNanoseconds(file) {
  try {
    const ns = Number(fs.readFileSync(file, 'utf8').split(' ')[0]);
    return Number.isFinite(ns) ? ns : null;
  } catch {
    return null;
  }
}

// Every thread of the tree: key "pid/tid" -> { pid, process, role, thread,
// ticks, ns, switches } (ns: see runNanoseconds; switches: how often the
// thread was switched out, a count of its wake-ups).
export function threadTimes(rootPid) {
  const threads = new Map();
  for (const p of processTree(rootPid)) {
    let tids = [];
    try {
      tids = fs.readdirSync(`/proc/${p.pid}/task`);
    } catch { continue; }
    for (const tid of tids) {
      try {
        const t = readStat(`/proc/${p.pid}/task/${tid}/stat`);
        const switches = contextSwitches(`/proc/${p.pid}/task/${tid}/status`);
        const ns = runNanoseconds(`/proc/${p.pid}/task/${tid}/schedstat`);
        threads.set(`${p.pid}/${tid}`, { pid: p.pid, process: p.comm, role: p.role, thread: t.comm, ticks: t.ticks, ns, switches });
      } catch { /* gone */ }
    }
  }
  return threads;
}
