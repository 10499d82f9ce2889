import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { announce, announceEvent, ScreenReaderAnnouncer } from './announce';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('announce', () => {
  it('dispatches the message and ignores blank texts', () => {
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener(announceEvent, listener);
    announce('Added 2 attachments');
    announce('   ');
    window.removeEventListener(announceEvent, listener);
    expect(seen).toEqual([{ message: 'Added 2 attachments' }]);
  });

  it('empties the region, then shows the trimmed message 25 ms later, so a repeat is read again', () => {
    render(<ScreenReaderAnnouncer />);
    const region = screen.getByTestId('native-a11y-status');
    expect([
      region.getAttribute('role'),
      region.getAttribute('aria-live'),
      region.getAttribute('aria-atomic'),
      region.className,
    ]).toEqual(['status', 'polite', 'true', 'varnu-sr-only']);
    act(() => announce('  Screenshot added '));
    expect(region.textContent).toBe('');
    act(() => vi.advanceTimersByTime(25));
    expect(region.textContent).toBe('Screenshot added');
    act(() => announce('Screenshot added'));
    expect(region.textContent).toBe('');
    act(() => vi.advanceTimersByTime(24));
    expect(region.textContent).toBe('');
    act(() => vi.advanceTimersByTime(1));
    expect(region.textContent).toBe('Screenshot added');
  });

  it('a newer announcement cancels the pending one, and unmounting stops listening', () => {
    const { unmount } = render(<ScreenReaderAnnouncer />);
    const region = screen.getByTestId('native-a11y-status');
    act(() => {
      announce('first');
      announce('second');
    });
    act(() => vi.advanceTimersByTime(25));
    expect(region.textContent).toBe('second');
    act(() => window.dispatchEvent(new CustomEvent(announceEvent, { detail: { message: '  ' } })));
    expect(region.textContent).toBe('second');
    unmount();
    expect(() => {
      announce('after');
      vi.advanceTimersByTime(25);
    }).not.toThrow();
  });
});
