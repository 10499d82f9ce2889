// Real XDND drops: the drag-source tool offers the files as text/uri-list, xdotool drags them onto a window.
import { launchApp, windowGeometry, findWindow, xdotool } from './app.mjs';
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
    await dragAlong(session, { x: sx, y: sy }, [{ x: tx, y: ty }], { steps });
    await source.waitForOutput(/^drag-end/m, { timeoutMs: 10000 });
    return { stdout: source.stdout() };
  } finally {
    await source.kill();
  }
}

// A drag with the pointer through xdotool: presses at `from`, moves in steps to each point of `points` (screen
// coordinates) and releases at the last one. The pauses pace the moves for the toolkit's drag protocol (GTK starts a
// drag only after the pointer has moved past its threshold inside the source).
export async function dragAlong(session, from, points, { steps = 8 } = {}) {
  await xdotool(session, 'mousemove', from.x, from.y);
  await sleep(100);
  await xdotool(session, 'mousedown', 1);
  for (let i = 1; i <= 3; i++) {
    await xdotool(session, 'mousemove', from.x + i * 5, from.y + i * 5);
    await sleep(50);
  }
  let at = { x: from.x + 15, y: from.y + 15 };
  for (const to of points) {
    for (let i = 1; i <= steps; i++) {
      await xdotool(
        session,
        'mousemove',
        Math.round(at.x + ((to.x - at.x) * i) / steps),
        Math.round(at.y + ((to.y - at.y) * i) / steps),
      );
      await sleep(60);
    }
    at = to;
    await sleep(200);
  }
  await xdotool(session, 'mouseup', 1);
}
