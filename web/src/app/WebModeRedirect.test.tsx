import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { pageExit, webRedirectDelayMs, WebModeRedirect } from './WebModeRedirect';

let replace: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.useFakeTimers();
  replace = vi.spyOn(pageExit, 'replace').mockImplementation(() => undefined);
  window.history.replaceState(null, '', '/?mode=web&web=https://im.example.test/im');
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  window.history.replaceState(null, '', '/');
});

describe('WebModeRedirect', () => {
  it('replaces the location with the target 120 ms after mount; the link works before', () => {
    render(<WebModeRedirect />);
    expect(screen.getByRole('link', { name: 'Open now' }).getAttribute('href')).toBe('https://im.example.test/im');
    act(() => vi.advanceTimersByTime(webRedirectDelayMs - 1));
    expect(replace).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(replace).toHaveBeenCalledWith('https://im.example.test/im');
  });

  it('a change of target restarts the timer for the new target; unmount cancels it', () => {
    const { rerender, unmount } = render(<WebModeRedirect />);
    act(() => vi.advanceTimersByTime(100));
    window.history.replaceState(null, '', '/?mode=web&webUrl=https://other.example.test/');
    rerender(<WebModeRedirect />);
    act(() => vi.advanceTimersByTime(100));
    expect(replace).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(20));
    expect(replace.mock.calls).toEqual([['https://other.example.test/workspace']]);
    window.history.replaceState(null, '', '/?mode=web&webUrl=https://third.example.test/');
    rerender(<WebModeRedirect />);
    unmount();
    act(() => vi.advanceTimersByTime(500));
    expect(replace).toHaveBeenCalledTimes(1);
  });
});
