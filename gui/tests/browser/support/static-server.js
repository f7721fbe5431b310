// A tiny static file server for the page's browser tests: serves a page
// folder (gui/src, or the bundled page the program ships) on 127.0.0.1 (a
// free port) with the MIME types the page needs, since module scripts refuse
// any type but a JavaScript one, and every HTML document with the
// compiled-in configuration's content security policy, as the host does.
// With `modulesRoot`, paths under /lib/ come from that folder instead, so a
// test that mounts one part of the page imports its modules from the sources
// while the page as a whole is the bundle. Also answers an empty same-origin
// page at BLANK_PATH, where a test can prepare local storage before the app
// loads.
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';

import { configContentSecurityPolicy, withContentSecurityPolicy } from '../../support/host-build.js';

export const PAGE_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../src');
export const BLANK_PATH = '/__blank.html';

const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

/** The file under `root` a request path names, or null when it leaves the root. */
export function resolveRequestPath(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  const relative = decoded === '/' ? 'index.html' : decoded.replace(/^\/+/, '');
  const file = path.resolve(root, relative);
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

/** Starts the server; resolves { origin, close() }. */
export async function startStaticServer({ root = PAGE_ROOT, modulesRoot = null } = {}) {
  const server = http.createServer(async (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    if (req.url === '/favicon.ico') {
      res.writeHead(204).end();
      return;
    }
    if (req.url.split('?')[0] === BLANK_PATH) {
      res.writeHead(200, { 'content-type': MIME_TYPES['.html'], 'cache-control': 'no-store' });
      res.end('<!doctype html><title>blank</title>');
      return;
    }
    const fromModules = modulesRoot !== null && req.url.startsWith('/lib/');
    const file = resolveRequestPath(fromModules ? modulesRoot : root, req.url);
    const type = file && MIME_TYPES[path.extname(file).toLowerCase()];
    if (!file || !type) {
      res.writeHead(404).end();
      return;
    }
    try {
      let body = await fs.readFile(file);
      if (path.extname(file).toLowerCase() === '.html') {
        const guarded = withContentSecurityPolicy(body.toString('utf8'), configContentSecurityPolicy());
        if (guarded === null) {
          res.writeHead(403).end();
          return;
        }
        body = Buffer.from(guarded, 'utf8');
      }
      res.writeHead(200, { 'content-type': type, 'cache-control': 'no-store' });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404).end();
    }
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(() => resolve());
    }),
  };
}
