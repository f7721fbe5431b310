// A real window manager on the test display, so closing, minimising and
// focusing behave as on a desktop. Started once per test file.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { promisify } from 'node:util';

const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * One try at starting openbox. Resolves with the process once it holds the
 * display, or with null when it exited, leaving its complaint in `errors`.
 */
async function tryStart(errors) {
  // --replace takes the role over from a window manager an earlier test file
  // may have left behind, so every file runs under its own.
  const wm = spawn('openbox', ['--sm-disable', '--replace'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  wm.stderr.on('data', (chunk) => { stderr += chunk; });
  // Openbox is ready once the display answers for a window manager and ours
  // is still the one running (a replaced or refused one exits at once).
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    if (wm.exitCode !== null || wm.signalCode !== null) break;
    try {
      await run('wmctrl', ['-m']);
      await sleep(300);
      if (wm.exitCode === null && wm.signalCode === null) return wm;
    } catch {
      // not ready yet
    }
    await sleep(100);
  }
  if (wm.exitCode === null && wm.signalCode === null) {
    wm.kill('SIGKILL');
    errors.push('openbox did not take the display within 10 s');
  } else {
    errors.push(`openbox exited with ${wm.exitCode ?? wm.signalCode}: ${stderr.trim()}`);
  }
  return null;
}

export async function startWindowManager() {
  if (!process.env.DISPLAY) throw new Error('no DISPLAY: run the end-to-end tests under a virtual display');
  // The window manager of the file before may still be letting go of the
  // display (the X server frees a gone client's hold a moment later), and a
  // new one that asks in that moment is refused: so try a few times.
  const errors = [];
  let wm = null;
  for (let attempt = 0; attempt < 5 && !wm; attempt += 1) {
    if (attempt > 0) await sleep(500 * attempt);
    wm = await tryStart(errors);
  }
  if (!wm) throw new Error(`no window manager on the test display:\n${errors.join('\n')}`);
  wm.stderr.resume();
  process.once('exit', () => { if (wm.exitCode === null) wm.kill('SIGKILL'); });
  return {
    async stop() {
      if (wm.exitCode === null && wm.signalCode === null) {
        wm.kill('SIGTERM');
        await once(wm, 'exit').catch(() => {});
      }
    },
  };
}

// X window ids of the host's titled top-level windows (by process id; null
// lists every managed window). A window manager that cannot list its windows
// (gone, or not yet holding the display) is an error, not an empty list.
export async function windowsOf(pid) {
  const { stdout } = await run('wmctrl', ['-lp']).catch((err) => {
    throw new Error(`wmctrl -lp failed: ${(err.stderr || err.message).trim()}`);
  });
  return stdout.split('\n').filter(Boolean).map((line) => {
    const [id, desktop, ownerPid, ...rest] = line.split(/\s+/);
    return { id, desktop, pid: Number(ownerPid), title: rest.slice(1).join(' ') };
  }).filter((w) => pid === null || w.pid === pid);
}

// Asks the window manager to close the window, as the title bar's button does.
export async function closeWindow(id) {
  await run('wmctrl', ['-i', '-c', id]);
}

export async function minimiseWindow(id) {
  await run('xdotool', ['windowminimize', String(parseInt(id, 16))]);
}

// Takes a screenshot of the whole display into a PNG file.
export async function screenshotDisplay(file) {
  await run('import', ['-window', 'root', file]);
}
