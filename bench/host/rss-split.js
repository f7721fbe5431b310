// Where each program's memory sits after a while hidden: for the host and the
// baseline started together, every process of each tree (the program, the
// engine's zygotes, the page's renderer) with its resident pages split into
// its own (anonymous) and file-backed ones; then, process by process, the
// mappings (libraries, data files, heap) whose resident size differs most
// between the two. A library the host loads and the baseline does not, or a
// data file the page makes the engine read (the locale data behind Intl, a
// font), shows there by name. Run under a virtual display, through the
// end-to-end lock (it runs the simulated daemon):
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/host/rss-split.js [SECONDS] [ROWS]
import fs from 'node:fs';

import { hostBinary } from '../../gui/tests/e2e/support/host-app.js';
import { baselineBinary, startProgram } from './bench-launch.js';
import { processTree } from './proc-cpu.js';

const seconds = Number(process.argv[2] || 60);
const rowsShown = Number(process.argv[3] || 8);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mib = (kib) => (kib / 1024).toFixed(1).padStart(6);

// The process's role: the engine's own processes name it in their command
// line (rewritten by the engine into one space-separated title).
function roleOf(pid) {
  const words = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
  return (words.find((w) => w.startsWith('--type=')) || '--type=program').slice(7);
}

function residentKiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (key) => Number((status.match(new RegExp(`^${key}:\\s+(\\d+)`, 'm')) || [])[1] || 0);
  return { anon: kib('RssAnon'), file: kib('RssFile') };
}

// Resident KiB by mapping name ("[anon]" for unnamed ones).
function residentByMapping(pid) {
  const byName = new Map();
  let name = null;
  for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const header = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (header) {
      name = header[1] || '[anon]';
      continue;
    }
    const rss = line.match(/^Rss:\s+(\d+)/);
    if (rss && name) byName.set(name, (byName.get(name) || 0) + Number(rss[1]));
  }
  return byName;
}

function snapshot(rootPid) {
  return processTree(rootPid).map((p) => ({
    role: roleOf(p.pid), ...residentKiB(p.pid), mappings: residentByMapping(p.pid),
  }));
}

function printTree(label, tree) {
  console.log(label);
  const total = { anon: 0, file: 0 };
  for (const p of tree) {
    total.anon += p.anon;
    total.file += p.file;
    console.log(`  ${p.role.padEnd(10)} anon ${mib(p.anon)}  file ${mib(p.file)} MiB`);
  }
  console.log(`  ${'total'.padEnd(10)} anon ${mib(total.anon)}  file ${mib(total.file)} MiB`);
}

// Pairs the two trees' processes by role, in order, and prints the mappings
// whose resident size differs the most (host minus baseline).
function printDifferences(host, baseline) {
  const unpaired = [...baseline];
  for (const p of host) {
    const at = unpaired.findIndex((b) => b.role === p.role);
    if (at < 0) continue;
    const [b] = unpaired.splice(at, 1);
    const names = new Set([...p.mappings.keys(), ...b.mappings.keys()]);
    const rows = [...names]
      .map((name) => ({ name, host: p.mappings.get(name) || 0, base: b.mappings.get(name) || 0 }))
      .map((r) => ({ ...r, diff: r.host - r.base }))
      .sort((x, y) => Math.abs(y.diff) - Math.abs(x.diff))
      .slice(0, rowsShown);
    console.log(`${p.role}: the largest differences, host minus baseline (MiB; host, baseline)`);
    for (const r of rows) console.log(`  ${mib(r.diff)}  (${mib(r.host).trim()}, ${mib(r.base).trim()})  ${r.name}`);
  }
}

const host = await startProgram(hostBinary);
const baseline = await startProgram(baselineBinary);
try {
  await sleep(seconds * 1000);
  const hostTree = snapshot(host.pid);
  const baselineTree = snapshot(baseline.pid);
  printTree('host', hostTree);
  printTree('baseline', baselineTree);
  printDifferences(hostTree, baselineTree);
} finally {
  await host.stop();
  await baseline.stop();
}
