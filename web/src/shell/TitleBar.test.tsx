import { beforeEach, describe, expect, it } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { useAppStore } from '../store/appStore';
import { BackendStatusPill, TitleBar } from './TitleBar';
import { resetStore } from '../testing';

beforeEach(() => resetStore());

describe('BackendStatusPill', () => {
  it.each([
    [true, 42, 'Backend online, 42 milliseconds', 'Online · 42ms'],
    [true, undefined, 'Backend online, unknown milliseconds', 'Online · —ms'],
    [true, 0, 'Backend online, 0 milliseconds', 'Online · 0ms'],
    [false, 42, 'Backend offline', 'Offline'],
  ])('online %s latency %s', (online, latencyMs, name, shown) => {
    render(<BackendStatusPill online={online} latencyMs={latencyMs} />);
    const pill = screen.getByTestId('native-backend-status');
    expect(pill.getAttribute('aria-label')).toBe(name);
    expect(pill.getAttribute('role')).toBe('status');
    expect(pill.textContent).toBe(shown);
  });

  it.each([
    [true, 42, '2ch'],
    [true, 1234, '4ch'],
    [true, 0, '1ch'],
    [true, undefined, null],
    [false, 42, null],
  ])('online %s latency %s: the figure sits in a box as wide as its digits (%s)', (online, latencyMs, width) => {
    render(<BackendStatusPill online={online} latencyMs={latencyMs} />);
    const box = screen.getByTestId('native-backend-status').querySelector<HTMLElement>('.varnu-figure');
    if (width === null) {
      expect(box).toBeNull();
      return;
    }
    expect(box?.style.width).toBe(width);
    // The figure is the box's own child, so a new figure changes text inside the box only.
    expect(box?.children).toHaveLength(1);
    expect(box?.firstElementChild?.textContent).toBe(String(latencyMs));
  });
});

describe('TitleBar', () => {
  it('shows the store health and toggles theme and locale', () => {
    resetStore({ theme: 'light', locale: 'en', backend: { online: true, latencyMs: 7, url: 'x' } });
    render(<TitleBar />);
    expect(screen.getByTestId('native-backend-status').textContent).toBe('Online · 7ms');
    const theme = screen.getByTestId('native-titlebar-theme');
    expect(theme.textContent).toBe('◐');
    expect(theme.getAttribute('title')).toBe('Toggle theme · 切换主题');
    fireEvent.click(theme);
    expect(useAppStore.getState().theme).toBe('dark');
    expect(theme.textContent).toBe('◑');
    expect(document.documentElement.classList.contains('dark')).toBe(true);

    const locale = screen.getByTestId('native-titlebar-locale');
    expect([locale.textContent, locale.getAttribute('aria-label'), locale.getAttribute('title')]).toEqual([
      'EN',
      'Switch to Chinese',
      '切换中文',
    ]);
    fireEvent.click(locale);
    expect(useAppStore.getState().locale).toBe('zh');
    expect([locale.textContent, locale.getAttribute('aria-label'), locale.getAttribute('title')]).toEqual([
      '中',
      '切换到英文',
      'Switch to English',
    ]);
    fireEvent.click(theme);
    expect(document.documentElement.classList.contains('dark')).toBe(false);
  });

  it.each([
    [0, null],
    [3, '3'],
    [9, '9'],
    [10, '9+'],
  ])('activity badge for %i unseen: %s; none while the panel is open', (count, shown) => {
    resetStore({ unseenActivityCount: count });
    render(<TitleBar />);
    const toggle = screen.getByRole('button', { name: 'Recent activity' });
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    const badge = screen.queryByLabelText(`${count} new activities`);
    expect(badge?.textContent ?? null).toBe(shown);
    fireEvent.click(toggle);
    expect(useAppStore.getState().activityOpen).toBe(true);
    expect(useAppStore.getState().unseenActivityCount).toBe(0);
    expect(screen.queryByLabelText(`${count} new activities`)).toBeNull();
  });
});
