// Real XDND drops: the drag-source tool offers the files as text/uri-list, xdotool drags them onto a window.
import { launchApp, windowGeometry, findWindow } from './app.mjs';
import { sleep, toolPath } from './util.mjs';

export const DRAG_SOURCE_TITLE = 'drag-source';

// Drops `files` (absolute paths) onto window `targetWid` at (x, y) inside its client area (default: the centre).
export async function dropFiles(session, targetWid, files, { x, y, steps = 8 } = {}) {
  const source = launchApp(session, toolPath('drag-source'), { args: files });
  try {
    const sourceWid = await findWindow(session, DRAG_SOURCE_TITLE, 10000, { pid: source.pid });
    await source.waitForOutput(/^ready$/m);
    const from = await windowGeometry(session, sourceWid);
    const to = await windowGeometry(session, targetWid);
    const sx = from.x + Math.floor(from.width / 2);
    const sy = from.y + Math.floor(from.height / 2);
    const tx = to.x + (x ?? Math.floor(to.width / 2));
    const ty = to.y + (y ?? Math.floor(to.height / 2));
    const xdo = async (...args) => {
      const { runOk } = await import('./util.mjs');
      await runOk('xdotool', args.map(String), { env: session.env });
    };
    await xdo('mousemove', sx, sy);
    await sleep(100);
    await xdo('mousedown', 1);
    // GTK starts a drag only after the pointer has moved past its threshold inside the source.
    for (let i = 1; i <= 3; i++) {
      await xdo('mousemove', sx + i * 5, sy + i * 5);
      await sleep(50);
    }
    for (let i = 1; i <= steps; i++) {
      await xdo('mousemove', Math.round(sx + ((tx - sx) * i) / steps), Math.round(sy + ((ty - sy) * i) / steps));
      await sleep(60);
    }
    await sleep(200);
    await xdo('mouseup', 1);
    await source.waitForOutput(/^drag-end/m, { timeoutMs: 10000 });
    return { stdout: source.stdout() };
  } finally {
    await source.kill();
  }
}
