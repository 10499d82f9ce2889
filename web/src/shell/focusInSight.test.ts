import { afterEach, describe, expect, it, vi } from 'vitest';
import { revealInSight } from './focusInSight';

// jsdom lays nothing out: each element gets the rectangle and scroll sizes a window would give it.
function place(el: HTMLElement, rect: { left?: number; top: number; width?: number; height: number }) {
  const { left = 0, top, width = 400, height } = rect;
  el.getBoundingClientRect = () =>
    ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top }) as DOMRect;
}

function sizes(
  el: HTMLElement,
  scroll: { scrollHeight?: number; clientHeight?: number; scrollWidth?: number; clientWidth?: number },
) {
  for (const [key, value] of Object.entries(scroll)) Object.defineProperty(el, key, { value, configurable: true });
}

// A page scroller 0-720 with a control at `controlTop`, and the tab bar fixed over 640-720.
function page(controlTop: number) {
  const main = document.createElement('main');
  main.style.overflowY = 'auto';
  sizes(main, { scrollHeight: 2000, clientHeight: 720 });
  place(main, { top: 0, height: 720 });
  const control = document.createElement('button');
  place(control, { left: 20, top: controlTop, width: 100, height: 30 });
  main.append(control);
  const bar = document.createElement('nav');
  bar.setAttribute('data-fixed-bar', '');
  bar.style.position = 'fixed';
  place(bar, { top: 640, height: 80 });
  document.body.append(main, bar);
  return { main, control, bar };
}

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('revealInSight', () => {
  it('scrolls a control beneath the fixed tab bar clear of it, with a margin', () => {
    const { main, control, bar } = page(650);
    document.elementFromPoint = () => bar;
    revealInSight(control);
    // Its bottom (680) must come above the bar's top (640) by 8 px.
    expect(main.scrollTop).toBe(48);
  });

  it('leaves a control above the bar, and one of a dialog drawn over the bar, where they are', () => {
    const shown = page(300);
    document.elementFromPoint = () => shown.bar;
    revealInSight(shown.control);
    expect(shown.main.scrollTop).toBe(0);
    document.body.innerHTML = '';

    const covered = page(650);
    const dialog = document.createElement('div');
    document.body.append(dialog);
    document.elementFromPoint = () => dialog;
    revealInSight(covered.control);
    expect(covered.main.scrollTop).toBe(0);
  });

  it('brings a chip half outside its sideways strip in whole', () => {
    const strip = document.createElement('div');
    strip.setAttribute('data-scroll-strip', '');
    strip.style.overflow = 'hidden';
    sizes(strip, { scrollWidth: 900, clientWidth: 300 });
    place(strip, { left: 80, top: 40, width: 300, height: 30 });
    const chip = document.createElement('button');
    place(chip, { left: 290, top: 44, width: 180, height: 22 });
    strip.append(chip);
    document.body.append(strip);
    document.elementFromPoint = () => null;
    revealInSight(chip);
    // Its right edge (470) comes to the strip's (380) less 8 px.
    expect(strip.scrollLeft).toBe(98);
  });
});
