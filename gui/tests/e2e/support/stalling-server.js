// Servers that stall, for the time-outs of the updater: a plain HTTP server
// on 127.0.0.1 that reads a request, announces `promised` bytes, sends the
// first `sent` of them and then holds the connection without a word (put
// behind the HTTPS test server's proxy, a download that stalls); with
// `sent` null it answers nothing at all. And a listener that takes
// connections and never answers, not even to TLS.
import net from 'node:net';

function listen(server, port = 0) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server.address().port));
  });
}

function holder(onConnection) {
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
    onConnection(socket);
  });
  const stop = async () => {
    for (const socket of sockets) socket.destroy();
    await new Promise((resolve) => server.close(resolve));
  };
  return { server, sockets, stop };
}

/** { port, connections() (how many came), stop() }. */
export async function startStallingServer({ promised = 0, sent = null } = {}) {
  let connections = 0;
  const h = holder((socket) => {
    connections += 1;
    let request = '';
    socket.on('data', (chunk) => {
      if (request.includes('\r\n\r\n')) return;
      request += chunk.toString('latin1');
      if (!request.includes('\r\n\r\n') || sent === null) return;
      socket.write(`HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: ${promised}\r\n\r\n`);
      socket.write(Buffer.alloc(sent, 0x78));
    });
  });
  const port = await listen(h.server);
  return { port, connections: () => connections, stop: h.stop };
}

/** A listener on `port` that takes connections and never answers: { stop() }. */
export async function startSilentListener(port) {
  const h = holder(() => {});
  await listen(h.server, port);
  return { stop: h.stop };
}
