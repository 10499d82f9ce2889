import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, within } from '@testing-library/react';
import { QueryClient } from '@tanstack/react-query';
import { useAppStore } from '../store/appStore';
import { PrimaryNavigation, unreadQueryDelayMs } from './PrimaryNavigation';
import { pickGroupSession, warmOptions } from './prefetch';
import { RemindersBanner, reminderTarget, sortReminders, type ReminderView } from './RemindersBanner';
import { renderInShell, resetStore } from '../testing';
import type { Session } from '../api';

function quietClient() {
  // Seeded data stays fresh, so no test here depends on a fetch.
  return new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
}

beforeEach(() => {
  resetStore({ backendUrl: 'http://127.0.0.1:7001' });
  vi.stubGlobal('fetch', () => Promise.reject(new TypeError('no network in unit tests')));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const rail = () => within(screen.getByRole('complementary', { name: 'Primary workspace navigation' }));
const bar = () => within(screen.getByRole('navigation', { name: 'Primary workspace navigation' }));
const path = () => screen.getByTestId('location').textContent;

describe('route tab', () => {
  it.each([
    ['/chats', 'chats'],
    ['/approvals', 'chats'],
    ['/sessions/s1/info', 'chats'],
    ['/team/m1', 'team'],
    ['/discover/boss-brief', 'discover'],
    ['/me', 'me'],
  ])('on %s the %s tab is current on both forms', (at, tab) => {
    renderInShell(<PrimaryNavigation />, { path: at, client: quietClient() });
    for (const form of [rail(), bar()]) {
      const current = form.getAllByRole('button').filter((b) => b.getAttribute('aria-current') === 'page');
      expect(current.map((b) => b.getAttribute('data-testid'))).toEqual([`native-nav-${tab}`]);
    }
  });
});

describe('pressing tabs', () => {
  it('a click on the current tab neither navigates nor marks a pending tab', () => {
    renderInShell(<PrimaryNavigation />, { path: '/team', client: quietClient() });
    const team = rail().getByTestId('native-nav-team');
    fireEvent.pointerDown(team, { pointerType: 'mouse' });
    fireEvent.click(team);
    expect(path()).toBe('/team');
    expect(screen.queryByTestId('native-team-tab-root')).toBeNull();
  });

  it('a mouse click switches tabs and carries the shortcut hint', () => {
    renderInShell(<PrimaryNavigation />, { client: quietClient() });
    const me = rail().getByTestId('native-nav-me');
    expect(me.getAttribute('aria-keyshortcuts')).toBe('Meta+4 Control+4');
    fireEvent.click(me);
    expect(path()).toBe('/me');
  });

  it('touch: skeleton at pointer-down, switch at pointer-up, the late click is ignored', () => {
    renderInShell(<PrimaryNavigation />, { client: quietClient() });
    const team = bar().getByTestId('native-nav-team');
    fireEvent.pointerDown(team, { pointerType: 'touch' });
    expect(screen.getByTestId('native-team-tab-root').getAttribute('aria-busy')).toBe('true');
    expect(screen.getByTestId('native-team-summary').textContent).toBe('AI Team');
    expect(team.getAttribute('aria-current')).toBe('page');
    fireEvent.pointerUp(team, { pointerType: 'touch' });
    expect(path()).toBe('/team');
    expect(screen.queryByTestId('native-team-tab-root')).toBeNull();
    fireEvent.click(bar().getByTestId('native-nav-chats'));
    expect(path()).toBe('/team');
  });
});

describe('unread badge', () => {
  it.each([
    [0, null],
    [3, '3'],
    [100, '99+'],
  ])('%i unread items show %s, never before 8 s', (count, shown) => {
    vi.useFakeTimers();
    const client = quietClient();
    const items = Array.from({ length: count }, (_, i) => ({
      id: `n${i}`,
      title: 't',
      body: null,
      read: false,
      createdAt: null,
      kind: 'APPROVAL',
    }));
    client.setQueryData(['notifications'], [...items, { id: 'seen', read: true }]);
    renderInShell(<PrimaryNavigation />, { client });
    expect(screen.queryByLabelText(`${count} unread`)).toBeNull();
    act(() => vi.advanceTimersByTime(unreadQueryDelayMs));
    const badges = screen.queryAllByLabelText(`${count} unread`);
    if (shown === null) expect(badges).toEqual([]);
    else {
      expect(badges).toHaveLength(2);
      expect(badges.map((b) => b.textContent)).toEqual([shown, shown]);
      expect(badges[0].closest('button')?.getAttribute('data-testid')).toBe('native-nav-chats');
    }
  });
});

describe('prefetch', () => {
  it('warms the other tabs once after mount and a hovered tab only once per context', async () => {
    vi.useFakeTimers();
    const client = quietClient();
    const prefetch = vi.spyOn(client, 'prefetchQuery');
    renderInShell(<PrimaryNavigation />, { client });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(400);
    });
    const keys = () => prefetch.mock.calls.map(([options]) => JSON.stringify(options.queryKey));
    expect(keys()).toContain('["agent-catalog","http://127.0.0.1:7001"]');
    expect(keys()).toContain('["neural-overview","http://127.0.0.1:7001"]');
    expect(keys()).toContain('["usage"]');
    const afterMount = prefetch.mock.calls.length;

    fireEvent.pointerEnter(rail().getByTestId('native-nav-discover'), { pointerType: 'mouse' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(500);
    });
    expect(prefetch.mock.calls.length).toBe(afterMount);

    fireEvent.pointerEnter(rail().getByTestId('native-nav-chats'), { pointerType: 'mouse' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(399);
    });
    expect(prefetch.mock.calls.length).toBe(afterMount);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    const chatsWarm = prefetch.mock.calls.length;
    expect(chatsWarm).toBe(afterMount + 2);
    fireEvent.pointerEnter(rail().getByTestId('native-nav-chats'), { pointerType: 'mouse' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(500);
    });
    expect(prefetch.mock.calls.length).toBe(chatsWarm);
    act(() => useAppStore.setState({ currentSessionId: 's9' }));
    fireEvent.pointerEnter(rail().getByTestId('native-nav-chats'), { pointerType: 'mouse' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(500);
    });
    expect(prefetch.mock.calls.length).toBeGreaterThan(chatsWarm);
  });

  it("takes a factory's warm time, and keeps the client's default where the factory names none", async () => {
    const client = new QueryClient({ defaultOptions: { queries: { staleTime: 60_000 } } });
    const fetcher = vi.fn(async () => 'fetched');
    client.setQueryData(['warm-probe'], 'cached');
    await client.prefetchQuery(warmOptions({ queryKey: ['warm-probe'], queryFn: fetcher }));
    expect(fetcher).not.toHaveBeenCalled();
    await client.prefetchQuery(warmOptions({ queryKey: ['warm-probe'], queryFn: fetcher, staleTime: 0 }));
    expect(fetcher).toHaveBeenCalledTimes(1);
    expect(client.getQueryData(['warm-probe'])).toBe('fetched');
  });

  const group = (id: string, projectId: string): Session => ({
    id,
    projectId,
    type: 'GROUP',
    name: id,
    lastMessageAt: '',
    unreadCount: 0,
  });
  const direct = (id: string, projectId: string): Session => ({ ...group(id, projectId), type: 'DIRECT' });
  const home = { projects: [], sessions: [direct('d1', 'p1'), group('g1', 'p1'), group('g2', 'p2')] };
  it.each([
    ['g2', null, 'g2'],
    ['d1', 'p2', 'g2'],
    ['d1', 'p3', undefined],
    [null, null, 'g1'],
  ])('pickGroupSession(session %s, project %s) = %s', (sessionId, projectId, expected) => {
    expect(pickGroupSession(home, sessionId, projectId)?.id).toBe(expected);
  });
});

describe('reminders banner', () => {
  const reminder = (kind: string, patch: Partial<ReminderView> = {}): ReminderView => ({
    id: kind,
    kind,
    message: `${kind} msg`,
    count: 1,
    ...patch,
  });

  it('orders by kind priority, stable among equals', () => {
    const list = [
      reminder('LIVE'),
      reminder('PENDING', { id: 'p1' }),
      reminder('BLOCKED'),
      reminder('PENDING', { id: 'p2' }),
    ];
    expect(sortReminders(list).map((r) => r.id)).toEqual(['BLOCKED', 'p1', 'p2', 'LIVE']);
  });

  it.each([
    [reminder('BLOCKED'), '/approvals'],
    [reminder('PENDING'), '/approvals'],
    [reminder('BOSS_BRIEF'), '/discover/boss-brief'],
    [reminder('TEAM_GROWTH'), '/discover/team-growth'],
    [reminder('GOVERNANCE', { sessionId: 's1' }), '/sessions/s1/info'],
    [reminder('LIVE'), '/discover'],
  ])('%j leads to %s', (r, target) => {
    expect(reminderTarget(r)).toBe(target);
  });

  it('shows the most urgent reminder with the count of the others and navigates', () => {
    const client = quietClient();
    client.setQueryData(
      ['reminders'],
      [reminder('LIVE'), { id: 'pending-approvals', kind: 'PENDING', message: '3 approvals waiting', count: 3 }],
    );
    renderInShell(<RemindersBanner />, { client });
    const banner = screen.getByRole('button', { name: '3 approvals waiting · View' });
    expect(banner.textContent).toBe('⏸3 approvals waiting+1 moreView →');
    fireEvent.click(banner);
    expect(path()).toBe('/approvals');
  });

  it('renders nothing without reminders', () => {
    const client = quietClient();
    client.setQueryData(['reminders'], []);
    renderInShell(<RemindersBanner />, { client });
    expect(screen.queryByTestId('native-reminders-banner')).toBeNull();
  });
});
