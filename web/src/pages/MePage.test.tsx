import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { backendApi } from '../api';
import { useAppStore } from '../store';
import { renderInShell, resetStore, testBase as base } from '../testing';
import { MePage } from './MePage';

// Counts follow the environment's digit grouping.
const n1234 = new Intl.NumberFormat().format(1234);

function stubService(patch: Partial<Record<keyof typeof backendApi, unknown>> = {}) {
  const answers: Partial<Record<keyof typeof backendApi, unknown>> = {
    workspaceBootstrap: { user: { name: 'Ada Park', email: 'ada@varnu.test' } },
    usageSummary: { tokensMonth: 10_000 },
    workspaceHome: {
      projects: [{ id: 'p1' }, { id: 'p2' }],
      sessions: [
        { id: 's1', type: 'GROUP' },
        { id: 's2', type: 'DIRECT' },
        { id: 's3', type: 'GROUP' },
      ],
    },
    workspaceMembers: [],
    agentLibrarySummary: { joinedAiCount: 1234 },
    notifications: [{ id: 'n1', read: false }],
    neuralOverview: { unreadSignals: 0, signalsToday: 2, pulseMemoryCount: 0 },
    connectorProviders: {
      tokenCryptoReady: false,
      providers: [
        { id: 'a', configured: true },
        { id: 'b', configured: false },
      ],
    },
    ...patch,
  };
  const spies: Record<string, ReturnType<typeof vi.spyOn>> = {};
  for (const [name, answer] of Object.entries(answers)) {
    spies[name] = vi
      .spyOn(backendApi, name as 'workspaceHome')
      .mockImplementation(() => (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer as never)));
  }
  return spies;
}

describe('MePage', () => {
  beforeEach(() => resetStore({ backendUrl: base, locale: 'en' }));
  afterEach(() => vi.restoreAllMocks());

  it('shows the profile, the headline numbers and the row values once the answers arrive', async () => {
    const spies = stubService();
    renderInShell(<MePage />, { path: '/me' });
    // The first reads start at once, the secondary ones wait.
    await waitFor(() => expect(spies.workspaceHome).toHaveBeenCalled());
    expect(spies.workspaceMembers).not.toHaveBeenCalled();
    expect(spies.connectorProviders).not.toHaveBeenCalled();
    const summary = screen.getByTestId('native-me-profile-summary');
    await waitFor(() => expect(summary.textContent).toContain('3 AI conversations · this month'));
    expect(summary.textContent).toContain('Ada Park');
    expect(summary.textContent).toContain('ada@varnu.test');
    expect(summary.textContent).toContain('A');
    await waitFor(() => expect(screen.getByTestId('native-me-open-members').textContent).toContain(`${n1234} members`));
    const stats = screen.getAllByTestId('native-me-headline-stat').map((cell) => cell.textContent);
    expect(stats).toEqual(['Teams2', `AI people${n1234}`, 'This month3']);
    expect(screen.getByTestId('native-me-open-members').textContent).toContain('2 group rooms');
    expect(screen.getByTestId('native-me-open-neural').textContent).toContain('0 signals');
    expect(screen.getByTestId('native-me-open-notifications').textContent).toContain('1 unread');
    expect(screen.getByTestId('native-me-open-settings').textContent).toContain('Unified');
    const runtime = screen.getByTestId('native-me-platform-runtime');
    await waitFor(() => expect(runtime.textContent).toContain('1/2 connectors'));
    expect(runtime.querySelector('span')?.className).toContain('text-warn');
  });

  it('shows neutral values while loading and after failures', async () => {
    stubService({
      workspaceBootstrap: {},
      usageSummary: new Error('down'),
      workspaceHome: new Error('down'),
      agentLibrarySummary: new Error('down'),
      workspaceMembers: new Error('down'),
      notifications: [],
      neuralOverview: new Error('down'),
      connectorProviders: new Error('down'),
    });
    renderInShell(<MePage />, { path: '/me' });
    expect(screen.getByTestId('native-me-profile-summary').textContent).toContain('Usage loading…');
    expect(screen.getAllByTestId('native-me-headline-stat').map((cell) => cell.textContent)).toEqual([
      'Teams0',
      'AI people0',
      'This month—',
    ]);
    await waitFor(() =>
      expect(screen.getByTestId('native-me-open-notifications').textContent).toContain('All caught up'),
    );
    const summary = screen.getByTestId('native-me-profile-summary');
    expect(summary.textContent).toContain('You');
    expect(summary.textContent).toContain('—');
    expect(summary.textContent).toContain('U');
    expect(screen.getByTestId('native-me-open-members').textContent).toBe('👥Members & collaboration›');
    expect(screen.getByTestId('native-me-open-neural').textContent).not.toContain('signals');
    expect(screen.getByTestId('native-me-platform-runtime').textContent).toContain('Ready');
  });

  it.each([
    ['native-me-open-company', 'company'],
    ['native-me-open-members', 'members'],
    ['native-me-open-connectors', 'connectors'],
    ['native-me-open-schedules', 'schedules'],
    ['native-me-open-templates', 'templates'],
    ['native-me-open-neural', 'neural'],
    ['native-me-open-notifications', 'notifications'],
    ['native-me-open-settings', 'settings'],
    ['native-me-platform-runtime', 'settings'],
  ])('%s opens the drawer %s', (testId, key) => {
    stubService();
    renderInShell(<MePage />, { path: '/me' });
    fireEvent.click(screen.getByTestId(testId));
    expect(useAppStore.getState().openDrawer).toBe(key);
  });

  it('writes the Chinese texts in Chinese', async () => {
    resetStore({ backendUrl: base, locale: 'zh' });
    stubService({ notifications: [] });
    renderInShell(<MePage />, { path: '/me' });
    await waitFor(() => expect(screen.getByTestId('native-me-profile-summary').textContent).toContain('本月聊了 3 次'));
    expect(screen.getByTestId('native-me-open-company').getAttribute('aria-label')).toBe('公司目标');
    await waitFor(() => expect(screen.getByTestId('native-me-open-notifications').textContent).toContain('已读完'));
  });

  it('signs out once through the dialog and goes to the chats', async () => {
    stubService();
    const signOut = vi.spyOn(backendApi, 'signOut');
    renderInShell(<MePage />, { path: '/me' });
    fireEvent.click(screen.getByTestId('native-me-sign-out'));
    const dialog = screen.getByTestId('native-me-sign-out-dialog');
    expect(dialog.textContent).toContain('Sign out?');
    fireEvent.click(screen.getByTestId('native-me-sign-out-cancel'));
    expect(screen.queryByTestId('native-me-sign-out-dialog')).toBeNull();
    expect(signOut).not.toHaveBeenCalled();

    fireEvent.click(screen.getByTestId('native-me-sign-out'));
    const confirm = screen.getByTestId('native-me-sign-out-confirm');
    await act(async () => {
      fireEvent.click(confirm);
      fireEvent.click(confirm);
    });
    expect(signOut).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.getByTestId('location').textContent).toBe('/chats'));
    expect(screen.queryByTestId('native-me-sign-out-dialog')).toBeNull();
  });
});
