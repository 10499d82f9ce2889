// Serves the built page from its own loopback origin, so every service call is cross-origin.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};

function assertLoopback(host) {
  if (!(host === '::1' || host === 'localhost' || /^127\.\d+\.\d+\.\d+$/.test(host))) {
    throw new Error(`refusing to listen on a non-loopback address: ${host}`);
  }
}

/**
 * Starts a static server for `root` on `host` (loopback only) and a free port.
 * Unknown paths without an extension get index.html; paths outside `root` get 404.
 */
export async function startStaticServer({ root, host = '127.0.0.2', port = 0 } = {}) {
  assertLoopback(host);
  const base = path.resolve(root);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url ?? '/', 'http://static.invalid');
      let relative = decodeURIComponent(url.pathname);
      if (relative.endsWith('/')) relative += 'index.html';
      const file = path.resolve(base, `.${relative}`);
      if (file !== base && !file.startsWith(base + path.sep)) {
        res.writeHead(404).end();
        return;
      }
      let target = file;
      const info = await stat(target).catch(() => null);
      if (!info || !info.isFile()) {
        if (path.extname(relative) !== '') {
          res.writeHead(404).end();
          return;
        }
        target = path.join(base, 'index.html');
      }
      const body = await readFile(target);
      res.writeHead(200, {
        'content-type': types[path.extname(target).toLowerCase()] ?? 'application/octet-stream',
        'cache-control': 'no-store',
      });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (error) {
      res.writeHead(500, { 'content-type': 'text/plain' }).end(String(error));
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  const shownHost = host.includes(':') ? `[${host}]` : host;
  return {
    url: `http://${shownHost}:${address.port}`,
    port: address.port,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
