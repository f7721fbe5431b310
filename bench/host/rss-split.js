// Where each program's memory sits after a minute hidden: the resident set
// of every process of its tree (the program, the engine's zygotes, its GPU
// and network services, the page's renderer), resident pages split into the
// process's own (anonymous) and file-backed ones, side by side for the host
// and the baseline started together. Run under a virtual display, through the
// end-to-end lock (it runs the simulated daemon):
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/host/rss-split.js [SECONDS]
import fs from 'node:fs';

import { hostBinary } from '../../gui/tests/e2e/support/host-app.js';
import { baselineBinary, startProgram } from './bench-launch.js';
import { processTree } from './proc-cpu.js';

const seconds = Number(process.argv[2] || 60);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// RssAnon / RssFile / RssShmem of one process, in MiB.
function residentSplit(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (key) => Number((status.match(new RegExp(`^${key}:\\s+(\\d+)`, 'm')) || [])[1] || 0);
  return { anon: kib('RssAnon') / 1024, file: kib('RssFile') / 1024, shmem: kib('RssShmem') / 1024 };
}

function describe(label, pid) {
  const rows = processTree(pid).map((p) => {
    const cmdline = fs.readFileSync(`/proc/${p.pid}/cmdline`, 'utf8').split('\0');
    const type = (cmdline.find((a) => a.startsWith('--type=')) || '--type=program').slice(7);
    return { type, ...residentSplit(p.pid) };
  });
  const total = { anon: 0, file: 0, shmem: 0 };
  console.log(label);
  for (const r of rows) {
    for (const k of Object.keys(total)) total[k] += r[k];
    console.log(`  ${r.type.padEnd(14)} anon ${r.anon.toFixed(1).padStart(6)}  file ${r.file.toFixed(1).padStart(6)}  shmem ${r.shmem.toFixed(1).padStart(6)} MiB`);
  }
  console.log(`  ${'total'.padEnd(14)} anon ${total.anon.toFixed(1).padStart(6)}  file ${total.file.toFixed(1).padStart(6)}  shmem ${total.shmem.toFixed(1).padStart(6)} MiB`);
}

const host = await startProgram(hostBinary);
const baseline = await startProgram(baselineBinary);
try {
  await sleep(seconds * 1000);
  describe('host', host.pid);
  describe('baseline', baseline.pid);
} finally {
  await host.stop();
  await baseline.stop();
}
