// Small helpers shared by the desktop harness modules.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import net from 'node:net';
import { deadline } from './deadline.mjs';

export { deadline, deadlineScale, quietFor, waitFor } from './deadline.mjs';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

// Where the built programs live: VARNU_BUILD_DIR, else <repo>/build.
export function buildDir() {
  return process.env.VARNU_BUILD_DIR ? path.resolve(process.env.VARNU_BUILD_DIR) : path.join(repoRoot, 'build');
}

// A test's reason to skip (a program, tool or build it needs is missing), or false when there is none. Outside CI a
// missing piece skips the tests that need it; under CI=true the run installs and builds everything itself, so a
// missing piece is the run's fault and fails instead (thrown at once, so the file or hook that asked fails).
export function skipOrFail(reason) {
  if (!reason) return false;
  if (process.env.CI === 'true') {
    throw new Error(`${reason} (under CI=true everything a test needs is installed and built by the run itself)`);
  }
  return reason;
}

export function toolPath(name) {
  return path.join(buildDir(), 'tests', 'desktop', 'bin', name);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs a program to its end with a time-limit (scaled, unless `scaled: false`); resolves {code, signal, stdout,
// stderr, timedOut}, never rejects on exit status.
export function run(cmd, args, { env, timeoutMs = 10000, input, scaled = true } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    let timedOut = false;
    child.stdout.on('data', (d) => (stdout += d));
    child.stderr.on('data', (d) => (stderr += d));
    const timer = setTimeout(
      () => {
        timedOut = true;
        child.kill('SIGKILL');
      },
      scaled ? deadline(timeoutMs) : timeoutMs,
    );
    child.on('error', (err) => {
      clearTimeout(timer);
      reject(err);
    });
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout, stderr, timedOut });
    });
    if (input !== undefined) child.stdin.end(input);
    else child.stdin.end();
  });
}

// Like run() but rejects unless the program exits 0.
export async function runOk(cmd, args, opts) {
  const r = await run(cmd, args, opts);
  if (r.code !== 0) {
    throw new Error(
      `${cmd} ${args.join(' ')} failed (${r.timedOut ? 'timed out' : `code ${r.code}`}): ${r.stderr.trim()}`,
    );
  }
  return r.stdout;
}

// A free TCP port on 127.0.0.1.
export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// Ends a child: SIGTERM, then SIGKILL after `graceMs`. Resolves when it has gone.
export function terminate(child, graceMs = 2000) {
  return new Promise((resolve) => {
    if (!child || child.exitCode !== null || child.signalCode !== null) return resolve();
    const timer = setTimeout(() => {
      try {
        child.kill('SIGKILL');
      } catch {
        /* already gone */
      }
    }, graceMs);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    try {
      child.kill('SIGTERM');
    } catch {
      clearTimeout(timer);
      resolve();
    }
  });
}
