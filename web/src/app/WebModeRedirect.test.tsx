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

describe('WebModeRedirect in the desktop window', () => {
  it('says the workspace opened in the browser once handed over, and offers it again', () => {
    vi.spyOn(pageExit, 'staysAfterReplace').mockReturnValue(true);
    render(<WebModeRedirect />);
    expect(screen.getByRole('heading').textContent).toBe('Opening Varnu IM');
    act(() => vi.advanceTimersByTime(webRedirectDelayMs));
    expect(replace).toHaveBeenCalledWith('https://im.example.test/im');
    expect(screen.getByRole('status').textContent).toBe('Opened in your browser');
    expect(
      screen.getByText('The web workspace opened in your default browser; this window stays with the app.'),
    ).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Open again' }).getAttribute('href')).toBe('https://im.example.test/im');
  });

  it('in a browser tab it keeps saying "Opening" while the tab leaves', () => {
    vi.spyOn(pageExit, 'staysAfterReplace').mockReturnValue(false);
    render(<WebModeRedirect />);
    act(() => vi.advanceTimersByTime(webRedirectDelayMs));
    expect(screen.getByRole('heading').textContent).toBe('Opening Varnu IM');
  });
});
