#!/usr/bin/env node
// A real window to look at by hand: the automation build against dev-service (the page's default address) under
// Xvfb, answering commands on a unix socket, so a person (or a script) can resize it, drive the page and take
// pictures of the screen while it runs.
//   node tests/desktop/tools/window-console.mjs serve <socket>     start the window and serve (in a network
//                                                                 namespace of its own, like the desktop tests)
//   node tests/desktop/tools/window-console.mjs send <socket> <json>   one command; prints the answer
// Commands: {"op":"js","script":"return …","args":[…]}  {"op":"size","width":420,"height":720}
//           {"op":"shot","file":"/tmp/a.png"}  {"op":"xdotool","args":["mousemove","10","10"]}  {"op":"quit"}
//           {"op":"exec","cmd":"xwininfo","args":["-root","-tree"]}  {"op":"faults"}  {"op":"outside"}
//   "size" resizes the window's client area; "shot" writes what the screen shows of the window (tools/window-shot);
//   "xdotool" coordinates are the window's own when the first argument is "click-at" x y (a real pointer click).
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { findWindow, windowGeometry, xdotool } from '../lib/app.mjs';
import { startPageWindow, stopPageWindow } from '../lib/pagewindow.mjs';
import { runOk, waitFor } from '../lib/util.mjs';
import { messagesOutsideThread, unreachableControls } from '../lib/windowlayout.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [mode, socketPath, payload] = process.argv.slice(2);

async function serve() {
  // VARNU_CONSOLE_ENV: more environment for the program, as JSON (to try an engine setting).
  const up = await startPageWindow({ env: JSON.parse(process.env.VARNU_CONSOLE_ENV ?? '{}') });
  if (up.skip) throw new Error(up.skip);
  const { wd, session } = up;
  const title = await waitFor(async () => ((await wd.title()).startsWith('Varnu · ') ? wd.title() : null), {
    timeoutMs: 30000,
    what: 'a titled page',
  });
  let wid = await findWindow(session, title);
  // Where the whole window is on the screen, so a picture of the screen holds all of it.
  await xdotool(session, 'windowmove', wid, 0, 0);
  const handlers = {
    js: ({ script, args = [] }) => wd.execute(script, args),
    async: ({ script, args = [] }) => wd.executeAsync(script, args),
    async size({ width, height }) {
      wid = await findWindow(session, await wd.title());
      await xdotool(session, 'windowsize', wid, width, height);
      await waitFor(
        async () => {
          const g = await windowGeometry(session, wid);
          return g.width === width && g.height === height ? g : null;
        },
        { what: `the window at ${width}x${height}` },
      );
      return waitFor(
        async () => {
          const inner = await wd.execute('return [innerWidth, innerHeight];');
          return inner[0] === width ? inner : null;
        },
        { what: 'the page to take the new width' },
      );
    },
    async shot({ file }) {
      wid = await findWindow(session, await wd.title());
      await runOk(path.join(here, 'window-shot/window-shot'), [wid, file], { env: session.env, timeoutMs: 20000 });
      return file;
    },
    // What a click at a control's centre would not reach, and what leaves the thread (lib/windowlayout.mjs).
    faults: () => unreachableControls(wd),
    outside: () => messagesOutsideThread(wd),
    // Any program in the session (xwininfo, xprop, …): its output.
    exec: ({ cmd, args = [] }) => runOk(cmd, args, { env: session.env, timeoutMs: 20000 }),
    async xdotool({ args }) {
      wid = await findWindow(session, await wd.title());
      if (args[0] === 'click-at') {
        const g = await windowGeometry(session, wid);
        await xdotool(session, 'mousemove', g.x + Number(args[1]), g.y + Number(args[2]));
        return xdotool(session, 'click', args[3] ?? '1');
      }
      return xdotool(session, ...args);
    },
  };
  fs.rmSync(socketPath, { force: true });
  const server = net.createServer((conn) => {
    let buf = '';
    conn.on('data', async (d) => {
      buf += d;
      if (!buf.endsWith('\n')) return;
      const cmd = JSON.parse(buf);
      buf = '';
      if (cmd.op === 'quit') {
        conn.end('{"ok":true}\n');
        server.close();
        await stopPageWindow(up);
        process.exit(0);
      }
      try {
        const value = await handlers[cmd.op](cmd);
        conn.end(`${JSON.stringify({ ok: true, value: value ?? null })}\n`);
      } catch (err) {
        conn.end(`${JSON.stringify({ ok: false, error: String(err?.message ?? err) })}\n`);
      }
    });
  });
  server.listen(socketPath, () => console.log(`serving on ${socketPath}`));
}

function send() {
  const conn = net.createConnection(socketPath, () => conn.write(`${payload}\n`));
  let out = '';
  conn.on('data', (d) => (out += d));
  conn.on('end', () => {
    process.stdout.write(out);
    process.exit(JSON.parse(out).ok ? 0 : 1);
  });
}

if (mode === 'serve') await serve();
else if (mode === 'send') send();
else {
  console.error('usage: window-console.mjs serve|send <socket> [json]');
  process.exit(2);
}
