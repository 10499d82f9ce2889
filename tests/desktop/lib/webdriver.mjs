// A tiny W3C WebDriver client for WebKitWebDriver on a free loopback port, driving the automation build.
import { spawn } from 'node:child_process';
import { binaryPath } from './app.mjs';
import { deadline, freePort, terminate, waitFor } from './util.mjs';

// Debian's MiniBrowser, a bare browser on the same engine: the benchmarks' peer and the harness's own check.
export const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// WebDriver's codes of the keys the tests type, sent as text to an element's value (a code before a letter and again
// after it holds the key down around the letter).
export const KEYS = Object.freeze({ ENTER: '\uE007', CONTROL: '\uE009' });

export class WebDriverSession {
  constructor(driver, base, id) {
    this.driver = driver;
    this.base = base;
    this.id = id;
  }

  // Starts WebKitWebDriver in `session` and a browsing session on `binary` (default: the automation build).
  static async start(
    session,
    { binary = binaryPath('varnu-desktop-automation'), args = ['--automation'], timeoutMs = 30000 } = {},
  ) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env: session.env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let log = '';
    driver.stdout.on('data', (d) => (log += d));
    driver.stderr.on('data', (d) => (log += d));
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitFor(async () => (await fetch(`${base}/status`)).ok, { timeoutMs: 10000, what: 'WebKitWebDriver' });
      const res = await fetch(`${base}/session`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } } }),
        signal: AbortSignal.timeout(deadline(timeoutMs)),
      });
      const body = await res.json();
      if (!res.ok) throw new Error(`new session failed: ${JSON.stringify(body.value)}`);
      return new WebDriverSession(driver, base, body.value.sessionId);
    } catch (err) {
      await terminate(driver);
      throw new Error(`${err.message}\n${log}`, { cause: err });
    }
  }

  // `timeoutMs` is scaled (see deadline.mjs).
  async command(method, path, body, timeoutMs = 30000) {
    const res = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(deadline(timeoutMs)),
    });
    const json = await res.json();
    if (!res.ok) {
      const v = json.value ?? {};
      throw new Error(`${method} ${path}: ${v.error ?? res.status}: ${v.message ?? ''}`);
    }
    return json.value;
  }

  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // `script` ends by calling arguments[arguments.length - 1](result); it may run `timeoutMs` (scaled), and the
  // driver's own limit on scripts is raised to that first where it is lower.
  async executeAsync(script, args = [], timeoutMs = 30000) {
    if (deadline(timeoutMs) > (this.scriptTimeoutMs ?? 0)) await this.setScriptTimeout(deadline(timeoutMs));
    return this.command('POST', '/execute/async', { script, args }, timeoutMs + 5000);
  }

  // The driver's limit on an asynchronous script, in ms as given (pass a deadline()).
  async setScriptTimeout(ms) {
    await this.command('POST', '/timeouts', { script: ms });
    this.scriptTimeoutMs = ms;
  }

  title() {
    return this.command('GET', '/title');
  }

  url() {
    return this.command('GET', '/url');
  }

  async quit() {
    try {
      await fetch(`${this.base}/session/${this.id}`, {
        method: 'DELETE',
        signal: AbortSignal.timeout(deadline(10000)),
      });
    } catch {
      /* the browser may be gone already */
    }
    await terminate(this.driver);
  }
}
