import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { pulseCycleMs, pulseDimClass, usePulseClock } from './pulseClock';

function Dots({ pulsing = true }: { pulsing?: boolean }) {
  usePulseClock();
  return pulsing ? <span className="pulse-soft" /> : <span />;
}

const dim = () => document.documentElement.classList.contains(pulseDimClass);

describe('the pulse clock', () => {
  let focused: boolean;
  beforeEach(() => {
    vi.useFakeTimers();
    focused = true;
    vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it('dims every dot for half of each 1.6 s cycle', () => {
    render(<Dots />);
    expect(dim()).toBe(false);
    act(() => vi.advanceTimersByTime(pulseCycleMs / 2));
    expect(dim()).toBe(true);
    act(() => vi.advanceTimersByTime(pulseCycleMs / 2));
    expect(dim()).toBe(false);
  });

  it('rests while the window has no focus and goes on when it has it again', () => {
    render(<Dots />);
    act(() => vi.advanceTimersByTime(pulseCycleMs / 2));
    focused = false;
    act(() => {
      window.dispatchEvent(new Event('blur'));
    });
    expect(dim()).toBe(false);
    act(() => vi.advanceTimersByTime(pulseCycleMs * 3));
    expect(dim()).toBe(false);
    focused = true;
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    act(() => vi.advanceTimersByTime(pulseCycleMs / 2));
    expect(dim()).toBe(true);
  });

  it('never flips without a pulsing dot, nor under reduced motion, and stops on unmount', () => {
    const { unmount } = render(<Dots pulsing={false} />);
    act(() => vi.advanceTimersByTime(pulseCycleMs * 2));
    expect(dim()).toBe(false);
    unmount();
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: query === '(prefers-reduced-motion: reduce)',
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
    }));
    const second = render(<Dots />);
    act(() => vi.advanceTimersByTime(pulseCycleMs * 2));
    expect(dim()).toBe(false);
    second.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
