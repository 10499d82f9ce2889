import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { pulseCycleMs, pulseDimClass, usePulseClock } from './pulseClock';

function Dots({ pulsing = true }: { pulsing?: boolean }) {
  usePulseClock();
  return pulsing ? <span className="pulse-soft" /> : <span />;
}

// Whether the dot is dim (false when there is no dot).
const dim = () => document.querySelector('.pulse-soft')?.classList.contains(pulseDimClass) ?? false;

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

  it('flips every dot in the same step, a dot shown mid-cycle from the next flip on', () => {
    const { rerender } = render(<Dots />);
    act(() => vi.advanceTimersByTime(pulseCycleMs / 2));
    rerender(
      <>
        <Dots />
        <span className="pulse-soft" data-testid="late" />
      </>,
    );
    const dots = () => Array.from(document.querySelectorAll('.pulse-soft'));
    expect(dots()).toHaveLength(2);
    act(() => vi.advanceTimersByTime(pulseCycleMs / 2));
    expect(dots().map((d) => d.classList.contains(pulseDimClass))).toEqual([false, false]);
    act(() => vi.advanceTimersByTime(pulseCycleMs / 2));
    expect(dots().map((d) => d.classList.contains(pulseDimClass))).toEqual([true, true]);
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
