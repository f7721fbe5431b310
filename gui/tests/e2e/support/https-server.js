// A real HTTPS server for end-to-end tests: Debian's nginx on 127.0.0.1,
// serving a folder, with a certificate from a throw-away test CA that is
// installed into the system trust store while the server runs (and removed
// again). Needs root (the trust store), nginx, openssl and
// update-ca-certificates.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const TOOLS = ['/usr/sbin/nginx', '/usr/bin/openssl', '/usr/sbin/update-ca-certificates'];
// Test programs of several checkouts may change the trust store at once: a
// certificate is added or removed, and the store rebuilt, under one lock, so
// that none vanishes under another program's rebuild and fails it. `change`
// is a shell command over "$1" and "$2".
const changeTrustStore = (change, ...args) => execFileSync('flock',
  ['/tmp/quorvane-test-trust-store.lock', 'sh', '-c', `${change} && update-ca-certificates`, 'sh', ...args],
  { stdio: 'ignore' });

/** Why the server cannot run here, or null. */
export function httpsServerUnavailable() {
  if (process.getuid && process.getuid() !== 0) return 'needs root to install a test CA into the system trust store';
  const missing = TOOLS.find((tool) => !fs.existsSync(tool));
  return missing ? `${missing} is not installed` : null;
}

const openssl = (args, cwd) => execFileSync('openssl', args, { cwd, stdio: 'ignore' });

async function accepts(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

/**
 * Starts nginx on `port`, serving `root`; `limitRate` (nginx's form, such as
 * "256k") caps each response's bytes per second, so a download takes long
 * enough to be watched. `proxied` ({ pathname: port }) hands those paths to
 * a plain HTTP server on 127.0.0.1 at that port, unbuffered and waited for
 * as long as it likes (a server that stalls). Answers { url(pathname),
 * requests() (the paths asked for so far, in order), stop() }.
 */
export async function startHttpsServer({ port, root, limitRate = null, proxied = {} }) {
  if (limitRate !== null && !/^\d+[km]?$/.test(limitRate)) throw new Error(`not a rate: ${limitRate}`);
  const proxies = Object.entries(proxied).map(([pathname, backend]) => {
    if (!/^\/[\w./-]+$/.test(pathname) || !Number.isInteger(backend)) throw new Error(`not a proxied path: ${pathname}`);
    return `    location = ${pathname} { proxy_pass http://127.0.0.1:${backend}; proxy_buffering off; proxy_read_timeout 600s; }\n`;
  }).join('');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-https-'));
  openssl(['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2',
    '-subj', '/CN=Quorvane update test CA', '-keyout', 'ca.key', '-out', 'ca.crt'], dir);
  openssl(['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-subj', '/CN=127.0.0.1',
    '-keyout', 'server.key', '-out', 'server.csr'], dir);
  fs.writeFileSync(path.join(dir, 'server.ext'),
    'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.crt', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2',
    '-extfile', 'server.ext', '-out', 'server.crt'], dir);
  const installedCa = `/usr/local/share/ca-certificates/quorvane-update-test-${process.pid}.crt`;
  changeTrustStore('cp "$1" "$2"', path.join(dir, 'ca.crt'), installedCa);

  const temps = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
    .map((t) => `  ${t}_temp_path ${path.join(dir, `tmp-${t}`)};`).join('\n');
  fs.writeFileSync(path.join(dir, 'nginx.conf'), `daemon off;
master_process off;
pid ${path.join(dir, 'nginx.pid')};
error_log ${path.join(dir, 'error.log')};
events { worker_connections 64; }
http {
  log_format paths '$request_uri';
  access_log ${path.join(dir, 'access.log')} paths;
  default_type application/octet-stream;
  types { application/json json; }
${temps}
  server {
    listen 127.0.0.1:${port} ssl;
    ssl_certificate ${path.join(dir, 'server.crt')};
    ssl_certificate_key ${path.join(dir, 'server.key')};
    root ${root};
${limitRate ? `    limit_rate ${limitRate};\n` : ''}${proxies}  }
}
`);
  const nginx = spawn('/usr/sbin/nginx', ['-p', `${dir}/`, '-e', path.join(dir, 'error.log'), '-c', path.join(dir, 'nginx.conf')],
    { stdio: 'ignore' });
  const stop = async () => {
    if (nginx.exitCode === null && nginx.signalCode === null) {
      nginx.kill('SIGTERM');
      await new Promise((resolve) => nginx.once('exit', resolve));
    }
    changeTrustStore('rm -f "$1"', installedCa);
    fs.rmSync(dir, { recursive: true, force: true });
  };
  for (let i = 0; i < 250; i += 1) {
    if (nginx.exitCode !== null) break;
    if (await accepts(port)) {
      const requests = () => {
        try {
          return fs.readFileSync(path.join(dir, 'access.log'), 'utf8').split('\n').filter(Boolean);
        } catch {
          return [];
        }
      };
      return { url: (pathname) => `https://127.0.0.1:${port}${pathname}`, requests, stop };
    }
    await new Promise((r) => setTimeout(r, 20));
  }
  const log = fs.existsSync(path.join(dir, 'error.log')) ? fs.readFileSync(path.join(dir, 'error.log'), 'utf8') : '';
  await stop();
  throw new Error(`nginx did not start on port ${port}: ${log}`);
}
