// A real window manager on the test display, so closing, minimising and
// focusing behave as on a desktop. Started once per test file.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { promisify } from 'node:util';

const run = promisify(execFile);

export async function startWindowManager() {
  if (!process.env.DISPLAY) throw new Error('no DISPLAY: run the end-to-end tests under a virtual display');
  // --replace takes the role over from a window manager an earlier test file
  // may have left behind, so every file runs under its own.
  const wm = spawn('openbox', ['--sm-disable', '--replace'], { stdio: 'ignore' });
  process.once('exit', () => { if (wm.exitCode === null) wm.kill('SIGKILL'); });
  // Openbox is ready once the display answers for a window manager and ours
  // is still the one running (a replaced or refused one exits at once).
  const deadline = Date.now() + 10000;
  for (;;) {
    if (wm.exitCode !== null) throw new Error(`openbox exited with ${wm.exitCode}`);
    try {
      await run('wmctrl', ['-m']);
      await new Promise((r) => setTimeout(r, 300));
      if (wm.exitCode === null) break;
    } catch {
      // not ready yet
    }
    if (Date.now() > deadline) throw new Error('openbox did not take the display');
    await new Promise((r) => setTimeout(r, 100));
  }
  return {
    async stop() {
      if (wm.exitCode === null) {
        wm.kill('SIGTERM');
        await once(wm, 'exit').catch(() => {});
      }
    },
  };
}

// X window ids of the host's titled top-level windows (by process id).
export async function windowsOf(pid) {
  const { stdout } = await run('wmctrl', ['-lp']).catch(() => ({ stdout: '' }));
  return stdout.split('\n').filter(Boolean).map((line) => {
    const [id, desktop, ownerPid, ...rest] = line.split(/\s+/);
    return { id, desktop, pid: Number(ownerPid), title: rest.slice(1).join(' ') };
  }).filter((w) => w.pid === pid);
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
