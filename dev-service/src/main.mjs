#!/usr/bin/env node
// node dev-service/src/main.mjs --host 127.0.0.1 --port 8080 [--static <dir>] [--static-port <port>] [--static-host <address>] [--seed default|empty]
import { startDevService } from './server.mjs';

function parseArgs(argv) {
  const opts = { host: '127.0.0.1', port: 8080 };
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    const value = () => {
      const v = argv[i + 1];
      if (v === undefined || v.startsWith('--')) throw new Error(`${arg} needs a value`);
      i += 1;
      return v;
    };
    const port = (text) => {
      const n = Number(text);
      if (!Number.isInteger(n) || n < 0 || n > 65535) throw new Error(`${arg}: not a port: ${text}`);
      return n;
    };
    if (arg === '--host') opts.host = value();
    else if (arg === '--port') opts.port = port(value());
    else if (arg === '--static') opts.staticDir = value();
    else if (arg === '--static-port') opts.staticPort = port(value());
    else if (arg === '--static-host') opts.staticHost = value();
    else if (arg === '--seed') opts.seed = value();
    else if (arg === '--help' || arg === '-h') opts.help = true;
    else throw new Error(`unknown argument ${arg}`);
  }
  if (opts.staticPort !== undefined && !opts.staticDir) throw new Error('--static-port needs --static');
  if (opts.staticHost !== undefined && !opts.staticDir) throw new Error('--static-host needs --static');
  if (opts.seed !== undefined && !['default', 'empty'].includes(opts.seed))
    throw new Error('--seed must be default or empty');
  return opts;
}

let opts;
try {
  opts = parseArgs(process.argv.slice(2));
} catch (err) {
  process.stderr.write(`dev-service: ${err.message}\n`);
  process.exit(2);
}
if (opts.help) {
  process.stdout.write(
    'usage: node dev-service/src/main.mjs --host 127.0.0.1 --port 8080 [--static <dir>] [--static-port <port>] [--static-host <address>] [--seed default|empty]\n',
  );
  process.exit(0);
}

try {
  const service = await startDevService(opts);
  process.stdout.write(`dev-service listening on ${service.url}\n`);
  if (service.staticUrl) process.stdout.write(`dev-service static files on ${service.staticUrl}\n`);
  const stop = () => service.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
} catch (err) {
  process.stderr.write(`dev-service: cannot start: ${err.message}\n`);
  process.exit(1);
}
