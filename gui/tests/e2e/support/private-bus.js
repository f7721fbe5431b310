// A private D-Bus session bus for one test: started here, stopped by stop().
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import dbus from 'dbus-next';

// `env` is added to the bus's environment, which the services it starts on
// demand inherit (a desktop's settings service reads its folders from it).
export async function startPrivateBus({ env = {} } = {}) {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: { ...process.env, ...env },
  });
  let text = '';
  const address = await new Promise((resolve, reject) => {
    daemon.once('error', reject);
    daemon.once('exit', (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
    daemon.stdout.on('data', (chunk) => {
      text += chunk;
      const line = text.split('\n')[0];
      if (text.includes('\n')) resolve(line.trim());
    });
  });
  const connections = [];
  return {
    address,
    // A new client connection on this bus (closed by stop()).
    connect() {
      const bus = dbus.sessionBus({ busAddress: address });
      connections.push(bus);
      return bus;
    },
    async stop() {
      for (const bus of connections) {
        try { bus.disconnect(); } catch { /* already gone */ }
      }
      if (daemon.exitCode === null) {
        daemon.kill('SIGTERM');
        await once(daemon, 'exit').catch(() => {});
      }
    },
  };
}
