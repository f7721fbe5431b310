// What the page's renderer did in a trace written by engine-trace.js: for its
// main thread and its compositor thread, the time (inclusive, ms) and count
// of each kind of event, busiest first, and the time per poll (5 s). The
// kinds name the work: script (FunctionCall, v8.callFunction), garbage
// collection (V8.GC_*, MinorGC, MajorGC), style (UpdateLayoutTree), layout,
// paint, frames (BeginMainThreadFrame, ProxyMain::BeginMainFrame), timers.
// Nested kinds are counted inside their parents too, so the rows do not add
// up; the thread's tasks row is the whole. When the trace holds the V8
// sampler's profile (engine-trace.js records it), the script's own time by
// function follows: samples (about one per 0.1 ms of script) and where.
//
//   node bench/host/renderer-work.js TRACE.json [ROWS]
import fs from 'node:fs';

const [file, rowsArg = '25'] = process.argv.slice(2);
if (!file) throw new Error('usage: renderer-work.js TRACE.json [ROWS]');
const events = JSON.parse(fs.readFileSync(file, 'utf8'));

const threadNames = new Map();
const processNames = new Map();
for (const e of events) {
  if (e.name === 'thread_name') threadNames.set(`${e.pid}:${e.tid}`, e.args.name);
  if (e.name === 'process_name') processNames.set(e.pid, e.args.name);
}
const timed = events.filter((e) => typeof e.ts === 'number' && e.ph !== 'M');
const span = timed.length ? (Math.max(...timed.map((e) => e.ts)) - Math.min(...timed.map((e) => e.ts))) / 1e6 : 0;

// Complete events carry their duration; begin/end pairs are matched per thread.
function durations(threadKey) {
  const out = [];
  const open = [];
  for (const e of events) {
    if (`${e.pid}:${e.tid}` !== threadKey) continue;
    if (e.ph === 'X' && typeof e.dur === 'number') out.push({ name: e.name, ms: e.dur / 1000 });
    else if (e.ph === 'B') open.push(e);
    else if (e.ph === 'E') {
      const b = open.pop();
      if (b) out.push({ name: b.name, ms: (e.ts - b.ts) / 1000 });
    }
  }
  return out;
}

const wanted = ['CrRendererMain', 'Compositor'];
const renderers = [...processNames].filter(([, name]) => name === 'Renderer').map(([pid]) => pid);
console.log(`trace of ${span.toFixed(1)} s, ${(span / 5).toFixed(1)} polls`);
for (const [key, name] of threadNames) {
  const pid = Number(key.split(':')[0]);
  if (!wanted.includes(name) || (renderers.length && !renderers.includes(pid))) continue;
  const byName = new Map();
  for (const d of durations(key)) {
    const row = byName.get(d.name) ?? { ms: 0, count: 0 };
    row.ms += d.ms;
    row.count += 1;
    byName.set(d.name, row);
  }
  console.log(`renderer ${pid} ${name}:`);
  const rows = [...byName].sort((a, b) => b[1].ms - a[1].ms).slice(0, Number(rowsArg));
  for (const [kind, row] of rows) {
    const perPoll = span > 0 ? (row.ms / (span / 5)).toFixed(3) : '?';
    console.log(`  ${row.ms.toFixed(2).padStart(9)} ms ${String(row.count).padStart(6)} x  ${perPoll.padStart(8)} ms/poll  ${kind}`);
  }
}

// The V8 sampler's chunks: nodes (id, callFrame, parent) and the samples'
// node ids, per profile. Self samples by function, busiest first.
const nodes = new Map();
const selfCounts = new Map();
for (const e of events) {
  if (e.name !== 'ProfileChunk') continue;
  const data = e.args?.data?.cpuProfile;
  if (!data) continue;
  for (const n of data.nodes ?? []) nodes.set(`${e.id}:${n.id}`, n.callFrame);
  for (const sample of data.samples ?? []) {
    const key = `${e.id}:${sample}`;
    selfCounts.set(key, (selfCounts.get(key) ?? 0) + 1);
  }
}
if (selfCounts.size) {
  const byFunction = new Map();
  let total = 0;
  for (const [key, count] of selfCounts) {
    const frame = nodes.get(key);
    const name = frame ? `${frame.functionName || '(anonymous)'} ${(frame.url || '').split('/').slice(-2).join('/')}:${frame.lineNumber ?? ''}` : '?';
    if (/^\((idle|program|root)\)/.test(name)) continue;
    byFunction.set(name, (byFunction.get(name) ?? 0) + count);
    total += count;
  }
  console.log(`script samples (not idle): ${total}, by function (self):`);
  for (const [name, count] of [...byFunction].sort((a, b) => b[1] - a[1]).slice(0, Number(rowsArg))) {
    console.log(`  ${String(count).padStart(6)}  ${(100 * count / total).toFixed(1).padStart(5)} %  ${name}`);
  }
}
