// The real window's layout as its user meets it: its size and place on the screen, real pointer clicks through
// xdotool, and checks run in the page of what a click at a control's centre reaches and what leaves its box.
import { windowGeometry, xdotool } from './app.mjs';
import { run, waitFor } from './util.mjs';

// WebKitGTK's overlay scroll bar (Adwaita): drawn thin, it takes every press within this many pixels of the
// bottom edge of a box that scrolls sideways (and of the right edge of one that scrolls up and down), shown or
// not. Measured in this window: a press 21 px above the bottom of a 34 px strip reached the scroll bar.
export const OVERLAY_SCROLLBAR_PX = 21;

// The automation build's shown main window (by its class: the title follows the page, a step behind it).
export async function pageWindow(session) {
  return waitFor(
    async () => {
      const r = await run('xdotool', ['search', '--onlyvisible', '--classname', '^varnu-desktop-automation$'], {
        env: session.env,
        timeoutMs: 5000,
      });
      let best = null;
      for (const wid of r.stdout.split('\n').filter(Boolean)) {
        const g = await windowGeometry(session, wid);
        if (!best || g.width * g.height > best.area) best = { wid, area: g.width * g.height };
      }
      return best && best.area > 10000 ? best.wid : null;
    },
    { timeoutMs: 15000, what: 'the shown window of the automation build' },
  );
}

// The page's window resized to `width` x `height` and put at the top left of the screen (so real pointer clicks
// reach all of it); resolves once the page has the new size.
export async function placeWindow(session, wd, width, height) {
  const wid = await pageWindow(session);
  await xdotool(session, 'windowsize', wid, width, height);
  await xdotool(session, 'windowmove', wid, 0, 0);
  await waitFor(
    async () => {
      const g = await windowGeometry(session, wid);
      // The page lays its root out at the width its start-up shim last wrote, a frame after the engine's.
      const [w, h, own] = await wd.execute(
        'return [innerWidth, innerHeight, document.documentElement.style.getPropertyValue("--varnu-visual-viewport-width")];',
      );
      return g.width === width && g.height === height && w === width && h === height && own === `${width}px`
        ? true
        : null;
    },
    { timeoutMs: 15000, what: `the window and its page at ${width}x${height}` },
  );
  return wid;
}

// A real press and release of the left button at (x, y) of the page (the window's client area).
export async function realClick(session, x, y) {
  const wid = await pageWindow(session);
  const g = await windowGeometry(session, wid);
  await xdotool(session, 'mousemove', Math.round(g.x + x), Math.round(g.y + y));
  await xdotool(session, 'click', 1);
}

// The page's controls that a click at their centre would not reach: covered by something else, or lying where
// an overlay scroll bar takes the press. Only controls a user can see count: inside the window and every box
// that clips them, not scrolled beneath a sticky bar of such a box or the bottom tab bar, nor lying under an
// open pop-up, and inside the top modal (a drawer, a dialog) when one is open. Resolves with one line a fault.
export function unreachableControls(wd) {
  return wd.execute(
    `const bar = arguments[0];
    const name = (el) => {
      const id = el.getAttribute('data-testid');
      const label = el.getAttribute('aria-label') || el.getAttribute('placeholder') || el.textContent.trim().slice(0, 40);
      return (id ? id + ' ' : '') + JSON.stringify(label) + ' <' + el.tagName.toLowerCase() + '>';
    };
    const modals = [...document.querySelectorAll('[aria-modal="true"]')].filter((m) => m.getClientRects().length > 0);
    const scope = modals.length ? modals[modals.length - 1] : document;
    const selector = 'button, a[href], input:not([type="hidden"]), select, textarea, [role="button"], [role="menuitem"], [role="option"]';
    const faults = [];
    for (const el of scope.querySelectorAll(selector)) {
      const r = el.getBoundingClientRect();
      if (r.width < 2 || r.height < 2 || getComputedStyle(el).visibility === 'hidden') continue;
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) continue;
      let hidden = false;
      const boxes = [];
      for (let box = el.parentElement; box; box = box.parentElement) {
        const style = getComputedStyle(box);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const b = box.getBoundingClientRect();
        if (x < b.left || x > b.right || y < b.top || y > b.bottom) {
          hidden = true;
          break;
        }
        boxes.push([box, style, b]);
      }
      if (hidden) continue;
      const hit = document.elementFromPoint(x, y);
      // A control scrolled beneath a sticky bar of its own scrolling box is out of sight, not covered.
      let stuck = hit;
      while (stuck && getComputedStyle(stuck).position !== 'sticky') stuck = stuck.parentElement;
      if (stuck && !stuck.contains(el) && boxes.some(([box]) => box.contains(stuck))) continue;
      // One under an open pop-up (the task popover, a menu, the mention list) is out of sight too.
      const popup = hit && hit.closest('[role="dialog"], [role="menu"], [role="listbox"]');
      if (popup && !popup.contains(el)) continue;
      // So is one the page scrolls beneath the bottom tab bar of a narrow window.
      if (hit && hit.closest('.native-bottom-tabbar') && !el.closest('.native-bottom-tabbar')) continue;
      if (!hit || !(hit === el || el.contains(hit))) {
        faults.push(name(el) + ': its centre is covered by ' + (hit ? name(hit) : 'nothing'));
        continue;
      }
      for (const [box, style, b] of boxes) {
        const scrolls = (v) => v === 'auto' || v === 'scroll';
        if (scrolls(style.overflowX) && box.scrollWidth > box.clientWidth + 1 && y > b.bottom - bar) {
          faults.push(name(el) + ': its centre lies under the overlay scroll bar of a strip that scrolls sideways');
        }
        if (scrolls(style.overflowY) && box.scrollHeight > box.clientHeight + 1 && x > b.right - bar) {
          faults.push(name(el) + ': its centre lies under the overlay scroll bar of a box that scrolls up and down');
        }
      }
    }
    return faults;`,
    [OVERLAY_SCROLLBAR_PX],
  );
}

// Parts of the chat messages that lie outside the thread's log sideways, their elements' boxes and the text
// itself (a word too long for its box spills out of it without widening it): one line each.
export function messagesOutsideThread(wd) {
  return wd.execute(
    `const log = document.querySelector('[data-testid="native-chat-body"]').getBoundingClientRect();
    const out = [];
    const range = document.createRange();
    for (const msg of document.querySelectorAll('[data-testid="native-chat-message"]')) {
      const parts = [msg, ...msg.querySelectorAll('*')].map((el) => [el.getAttribute('data-testid') || el.tagName.toLowerCase(), el.getBoundingClientRect()]);
      const walker = document.createTreeWalker(msg, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        range.selectNodeContents(node);
        parts.push(['text', range.getBoundingClientRect()]);
      }
      const outside = parts.find(([, r]) => r.width > 0 && r.height > 0 && (r.left < log.left - 0.5 || r.right > log.right + 0.5));
      if (outside) {
        const [what, r] = outside;
        out.push(what + ' of "' + msg.textContent.slice(0, 30) + '" spans ' + Math.round(r.left) + '..' +
          Math.round(r.right) + ' of ' + Math.round(log.left) + '..' + Math.round(log.right));
      }
    }
    return out;`,
  );
}

// The rectangles of the first shown element of each selector, by name: {name: {left, top, right, bottom}|null}.
export function rectsOf(wd, selectors) {
  return wd.execute(
    `const out = {};
    for (const [name, css] of Object.entries(arguments[0])) {
      const el = [...document.querySelectorAll(css)].find((e) => e.getClientRects().length > 0);
      const r = el ? el.getBoundingClientRect() : null;
      out[name] = r ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
    }
    return out;`,
    [selectors],
  );
}

// Whether the rectangles share any area.
export const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
