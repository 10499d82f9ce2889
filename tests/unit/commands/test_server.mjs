// Loopback HTTP server for the native command tests: records every request with its raw body and answers from a
// script of canned responses ({status, body, contentType, location, delayMs}, {never: true}, or {drip: true}). Prints
// "port <n>" once listening.
import http from 'node:http';

const log = [];
let script = [];

function record(req, body) {
  log.push({
    method: req.method,
    url: req.url,
    headers: req.rawHeaders,
    body: body.toString('base64'),
    size: body.length,
  });
}

const server = http.createServer((req, res) => {
  const chunks = [];
  let size = 0;
  const bigSink = req.url.startsWith('/sink');
  req.on('data', (c) => {
    size += c.length;
    if (!bigSink) chunks.push(c);
  });
  req.on('end', () => {
    const body = Buffer.concat(chunks);
    if (req.url === '/__test/log') {
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify(log));
      return;
    }
    if (req.url === '/__test/reset') {
      log.length = 0;
      script = [];
      res.end('{}');
      return;
    }
    if (req.url === '/__test/script') {
      script = JSON.parse(body.toString('utf8'));
      res.end('{}');
      return;
    }
    if (req.url.startsWith('/redirect/')) {
      record(req, body);
      res.writeHead(302, { location: decodeURIComponent(req.url.slice('/redirect/'.length)) });
      res.end();
      return;
    }
    if (bigSink) {
      res.writeHead(201, { 'content-type': 'application/json' });
      res.end(JSON.stringify({ data: { id: 'sink' }, size }));
      return;
    }
    record(req, body);
    const next = script.length > 0 ? script.shift() : null;
    if (next && next.never) return; // hold the connection open, never answer
    if (next && next.drip) {
      // The head at once, then a few bytes of body every half second until the client goes.
      res.writeHead(201, { 'content-type': 'application/json' });
      res.flushHeaders();
      const timer = setInterval(() => res.write('  '), 500);
      res.on('close', () => clearInterval(timer));
      return;
    }
    const status = next ? next.status : req.url.endsWith('/health') ? 200 : 201;
    const text = next ? next.body : req.url.endsWith('/health') ? '{"status":"ok"}' : '{"data":{"id":"a1"}}';
    const headers = { 'content-type': (next && next.contentType) || 'application/json' };
    if (next && next.location) headers.location = next.location;
    const answer = () => {
      res.writeHead(status, headers);
      res.end(text);
    };
    // A slow service: the whole answer after a pause, nothing before it.
    if (next && next.delayMs) setTimeout(answer, next.delayMs);
    else answer();
  });
});

server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`port ${server.address().port}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
