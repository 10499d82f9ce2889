// The local development service: the workspace API over in-memory state, with
// test controls under /__dev/ (request log, faults, reset, event injection).
import http from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { AuthStore, WRITE_METHODS } from './auth.mjs';
import { applyCors, preflightHeaders } from './cors.mjs';
import { FaultTable, faultAnswer } from './faults.mjs';
import { HttpError, RAW, errorBody, readSmallBody, send } from './http-util.mjs';
import { boundaryOf, describePart, parseMultipart } from './multipart.mjs';
import { Router } from './router.mjs';
import { WorkspaceState } from './state.mjs';
import { serveStatic, startStaticSite } from './static.mjs';
import * as authRoutes from './routes/auth.mjs';
import * as projectRoutes from './routes/projects.mjs';
import * as sessionRoutes from './routes/sessions.mjs';
import * as agentRoutes from './routes/agents.mjs';
import * as workflowRoutes from './routes/workflows.mjs';
import * as sessionMemoryRoutes from './routes/session-memory.mjs';
import * as taskRoutes from './routes/tasks.mjs';
import * as approvalRoutes from './routes/approvals.mjs';
import * as memoryRoutes from './routes/memory.mjs';
import * as catalogRoutes from './routes/catalog.mjs';
import * as homeRoutes from './routes/home.mjs';
import * as devRoutes from './routes/dev.mjs';

const JSON_LIMIT = 10 * 1024 * 1024;
const API_PREFIXES = ['/auth/', '/workspace/', '/connectors/', '/schedules', '/health', '/__dev/'];

function isApiPath(p) {
  return API_PREFIXES.some((prefix) => p === prefix.replace(/\/$/, '') || p.startsWith(prefix));
}

function parseBody(buffer, contentType) {
  if (buffer.length === 0) return { body: null };
  const text = buffer.toString('utf8');
  const isJson = /^application\/([\w.+-]*\+)?json/i.test(String(contentType ?? ''));
  if (isJson || /^\s*[[{]/.test(text)) {
    try {
      return { body: JSON.parse(text) };
    } catch {
      if (isJson) return { body: text, error: new HttpError(400, 'INVALID_JSON', 'The body is not valid JSON') };
    }
  }
  return { body: text };
}

class DevService {
  constructor({ seed, staticDir, allowedOrigins = [], requireCsrf = true, lockThreshold = 5, logLimit = 10_000 } = {}) {
    this.logLimit = logLimit;
    this.seed = seed;
    this.staticDir = staticDir ?? null;
    this.allowedOrigins = allowedOrigins;
    this.requireCsrf = requireCsrf;
    this.state = new WorkspaceState(seed);
    this.auth = new AuthStore({ lockThreshold });
    this.faults = new FaultTable();
    this.log = [];
    this.seq = 0;
    this.api = new Router();
    this.dev = new Router();
    const deps = { state: this.state, auth: this.auth, service: this };
    // In this order: a route's pattern is matched against the routes registered before it first.
    const routes = [authRoutes, projectRoutes, sessionRoutes, agentRoutes, workflowRoutes, sessionMemoryRoutes];
    routes.push(taskRoutes, approvalRoutes, memoryRoutes, catalogRoutes, homeRoutes);
    for (const mod of routes) mod.register(this.api, deps);
    devRoutes.register(this.dev, deps);
  }

  /** Back to the seed (or a new one); the log and faults are emptied; tokens stay unless asked. */
  reset({ seed, revokeTokens = false } = {}) {
    if (seed !== undefined) this.seed = seed;
    this.state.load(this.seed);
    this.faults.clear();
    this.auth.clearFailures();
    this.log.length = 0;
    if (revokeTokens) this.auth.revokeAll();
  }

  async handle(req, res) {
    const [rawPath, rawQuery = ''] = (req.url ?? '/').split(/\?(.*)/s, 2);
    const query = new URLSearchParams(rawQuery);
    const method = (req.method ?? 'GET').toUpperCase();
    const isDev = rawPath.startsWith('/__dev/');
    const allowed = applyCors(req, res, this.allowedOrigins);

    let entry = null;
    if (!isDev) {
      this.seq += 1;
      entry = {
        seq: this.seq,
        at: new Date().toISOString(),
        method,
        path: rawPath,
        query: rawQuery,
        url: req.url,
        headers: { ...req.headers },
        body: null,
        parts: null,
        status: null,
      };
      this.log.push(entry);
      // A long-running service keeps only the newest entries.
      if (this.log.length > this.logLimit) this.log.splice(0, this.log.length - this.logLimit);
      res.on('finish', () => {
        entry.status = res.statusCode;
      });
      // The client went away before its answer (an aborted fetch): its status stays null for good.
      res.on('close', () => {
        if (entry.status === null) entry.closed = true;
      });
    }

    if (method === 'OPTIONS' && req.headers['access-control-request-method']) {
      req.resume();
      if (!allowed) {
        send(res, 403, errorBody('CORS_ORIGIN_NOT_ALLOWED', `Origin ${req.headers.origin ?? '(none)'} is not allowed`));
      } else {
        res.writeHead(204, preflightHeaders());
        res.end();
      }
      return;
    }

    if (this.staticDir && !isApiPath(rawPath)) {
      req.resume();
      await serveStatic(this.staticDir, req, res, rawPath);
      return;
    }

    // Read the body first: the log holds it even when a fault replaces the answer.
    let body = null;
    let parts = null;
    let bodyError = null;
    try {
      const boundary = boundaryOf(req.headers['content-type']);
      if (boundary) {
        parts = await parseMultipart(req, boundary, { keepBytes: memoryRoutes.KEEP_CONTENT_BYTES });
        if (entry) entry.parts = parts.map(describePart);
      } else {
        const parsed = parseBody(await readSmallBody(req, JSON_LIMIT), req.headers['content-type']);
        body = parsed.body;
        bodyError = parsed.error ?? null;
        if (entry) entry.body = body;
      }
    } catch (err) {
      bodyError = err;
      if (entry) entry.error = err.code ?? String(err.message ?? err);
    }

    try {
      if (isDev) {
        if (bodyError) throw bodyError;
        await this.route(this.dev, { req, res, method, rawPath, query, body, parts, open: true });
        return;
      }
      const fault = this.faults.take(method, rawPath, query);
      if (fault) {
        if (fault.delayMs) {
          // A client that goes away ends the wait: there is no one left to answer.
          const gone = new AbortController();
          res.once('close', () => gone.abort());
          if (res.destroyed) gone.abort();
          try {
            await sleep(fault.delayMs, undefined, { signal: gone.signal });
          } catch {
            return;
          }
        }
        const answer = faultAnswer(fault);
        if (answer) {
          send(res, answer.status, answer.body, { 'Content-Type': answer.contentType, ...fault.headers });
          return;
        }
      }
      if (bodyError) throw bodyError;
      await this.route(this.api, { req, res, method, rawPath, query, body, parts, open: false });
    } catch (err) {
      this.fail(res, err);
    }
  }

  async route(router, { req, res, method, rawPath, query, body, parts, open }) {
    const found = router.match(method, rawPath);
    if (!found) throw new HttpError(404, 'NOT_FOUND', `No route for ${method} ${rawPath}`);
    if (found.methodMismatch) throw new HttpError(405, 'METHOD_NOT_ALLOWED', `${method} is not allowed on ${rawPath}`);
    const { route, params } = found;
    let token = null;
    if (!open && route.options.auth !== false) {
      token = this.auth.authenticate(req);
      if (this.requireCsrf && WRITE_METHODS.has(method) && route.options.csrf !== false)
        this.auth.checkCsrf(req, token);
    }
    const result = await route.handler({ req, params, query, body, parts, token, state: this.state });
    if (result && result[RAW] === true) {
      send(res, result.status, result.body, result.headers);
    } else {
      send(res, 200, { success: true, data: result ?? null });
    }
  }

  fail(res, err) {
    if (err instanceof HttpError) {
      send(res, err.status, errorBody(err.code, err.message, err.details));
    } else {
      send(res, 500, errorBody('INTERNAL_ERROR', String(err?.message ?? err)));
    }
  }
}

function listen(server, host, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

function urlFor(host, port) {
  return `http://${host.includes(':') ? `[${host}]` : host}:${port}`;
}

/**
 * Starts the service. Options: host (default 127.0.0.1), port (0 = any free),
 * staticDir (serve a built web app on the same port), staticPort and/or staticHost
 * (serve it on a server of its own instead, on that port, 0 = any free, and that host,
 * default host: a page origin other than the API's), seed ('default' | 'empty' | fixtures | fn), allowedOrigins,
 * requireCsrf (default true).
 */
export async function startDevService(options = {}) {
  const host = options.host ?? '127.0.0.1';
  const given = (value) => value !== undefined && value !== null;
  const separateStatic = options.staticDir && (given(options.staticPort) || given(options.staticHost));
  const service = new DevService({ ...options, staticDir: separateStatic ? null : options.staticDir });
  const sockets = new Set();
  const track = (server) =>
    server.on('connection', (s) => {
      sockets.add(s);
      s.on('close', () => sockets.delete(s));
    });

  const server = http.createServer((req, res) => {
    service.handle(req, res).catch((err) => service.fail(res, err));
  });
  server.requestTimeout = 0; // large uploads may take longer than the default 5 minutes
  // Node closes an idle connection after 5 s by default, the period the chat polls at: every poll then opened a
  // new connection (and one sent just as the service closed the old one was reset). Services behind the usual
  // proxies keep an idle connection for a minute or more.
  server.keepAliveTimeout = 65_000;
  track(server);
  const port = await listen(server, host, options.port ?? 0);

  let site = null;
  if (separateStatic) {
    try {
      site = await startStaticSite({
        root: options.staticDir,
        host: options.staticHost ?? host,
        port: options.staticPort ?? 0,
      });
    } catch (err) {
      server.close();
      for (const s of sockets) s.destroy();
      throw err;
    }
  }

  const close = () =>
    new Promise((resolve) => {
      const closing = [new Promise((done) => server.close(done))];
      if (site) closing.push(site.close());
      for (const s of sockets) s.destroy();
      Promise.all(closing).then(() => resolve());
    });

  return {
    url: urlFor(host, port),
    port,
    staticUrl: site ? site.url : null,
    staticPort: site ? site.port : null,
    close,
    state: service.state,
    log: service.log,
    faults: service.faults,
    auth: service.auth,
    reset: (opts) => service.reset(opts),
    addFault: (wanted) => service.faults.add(wanted),
  };
}
