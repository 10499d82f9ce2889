// A row that scrolls sideways without a scroll bar of the engine's. WebKitGTK's overlay scroll bar lies over
// the lower 21 px of a strip that scrolls (shown or not) and takes every press there, so a chip of a
// 22-30 px strip could not be clicked at its centre. The strip clips instead (overflow hidden still scrolls
// from script and for a focused chip), and the wheel and a pointer drag move it.
import { forwardRef, useCallback, useEffect, useRef, type HTMLAttributes, type MutableRefObject } from 'react';

/** How far a press may move before it counts as a drag (and its click is dropped). */
export const dragThresholdPx = 4;

const lineHeightPx = 16;

/** The sideways distance one wheel event moves a strip: its larger axis, lines and pages made pixels. */
export function wheelDistance(event: Pick<WheelEvent, 'deltaX' | 'deltaY' | 'deltaMode'>, pageWidth: number): number {
  const delta = Math.abs(event.deltaX) >= Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
  if (event.deltaMode === 1) return delta * lineHeightPx;
  if (event.deltaMode === 2) return delta * pageWidth;
  return delta;
}

/** Whether a strip scrolled to `left` of `max` can still move by `delta` (so the page keeps other wheels). */
export function canMove(left: number, max: number, delta: number): boolean {
  if (delta < 0) return left > 0;
  if (delta > 0) return left < max - 0.5;
  return false;
}

export type ScrollStripProps = HTMLAttributes<HTMLDivElement>;

export const ScrollStrip = forwardRef<HTMLDivElement, ScrollStripProps>(function ScrollStrip(
  { className = '', style, ...rest },
  forwarded,
) {
  const own = useRef<HTMLDivElement | null>(null);
  const setRef = useCallback(
    (node: HTMLDivElement | null) => {
      own.current = node;
      if (typeof forwarded === 'function') forwarded(node);
      else if (forwarded) (forwarded as MutableRefObject<HTMLDivElement | null>).current = node;
    },
    [forwarded],
  );

  useEffect(() => {
    const el = own.current;
    if (!el) return undefined;
    // Not React's wheel handler: that one is passive, and a wheel the strip takes must not scroll the page too.
    const onWheel = (event: WheelEvent) => {
      const max = el.scrollWidth - el.clientWidth;
      if (max <= 0) return;
      const delta = wheelDistance(event, el.clientWidth);
      if (!canMove(el.scrollLeft, max, delta)) return;
      event.preventDefault();
      el.scrollLeft = Math.min(max, Math.max(0, el.scrollLeft + delta));
    };

    let press: { id: number; x: number; left: number; dragging: boolean } | null = null;
    let dropClick = false;
    const onDown = (event: PointerEvent) => {
      if (event.button !== 0 || el.scrollWidth <= el.clientWidth) return;
      press = { id: event.pointerId, x: event.clientX, left: el.scrollLeft, dragging: false };
      dropClick = false;
    };
    const onMove = (event: PointerEvent) => {
      if (!press || event.pointerId !== press.id) return;
      const dx = event.clientX - press.x;
      if (!press.dragging && Math.abs(dx) < dragThresholdPx) return;
      if (!press.dragging) {
        press.dragging = true;
        try {
          el.setPointerCapture(event.pointerId);
        } catch {
          // The press may have ended already; the drag then simply stops.
        }
      }
      el.scrollLeft = press.left - dx;
    };
    const onUp = (event: PointerEvent) => {
      if (!press || event.pointerId !== press.id) return;
      dropClick = press.dragging;
      press = null;
    };
    // The click that ends a drag is the drag's, not the chip's under the pointer.
    const onClick = (event: MouseEvent) => {
      if (!dropClick) return;
      dropClick = false;
      event.preventDefault();
      event.stopPropagation();
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    el.addEventListener('pointerdown', onDown);
    el.addEventListener('pointermove', onMove);
    el.addEventListener('pointerup', onUp);
    el.addEventListener('pointercancel', onUp);
    el.addEventListener('click', onClick, true);
    return () => {
      el.removeEventListener('wheel', onWheel);
      el.removeEventListener('pointerdown', onDown);
      el.removeEventListener('pointermove', onMove);
      el.removeEventListener('pointerup', onUp);
      el.removeEventListener('pointercancel', onUp);
      el.removeEventListener('click', onClick, true);
    };
  }, []);

  return (
    <div
      ref={setRef}
      {...rest}
      data-scroll-strip=""
      // Sideways touch moves come to the drag above; upright ones still scroll the page.
      style={{ touchAction: 'pan-y', ...style }}
      className={`overflow-hidden ${className}`}
    />
  );
});
