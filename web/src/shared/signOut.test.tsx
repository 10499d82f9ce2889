import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReactNode } from 'react';
import { act, renderHook } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { accountScope, backendApi, storeAuthTokens } from '../api';
import { useAppStore } from '../store';
import { catchToasts, makeQueryClient } from '../testing';
import { composePrefillKey } from './composePrefill';
import { replayHintPrefix, storeReplayHint } from './accountStorage';
import { resetSignOutHold, signOutRepeatMs, useSignOut } from './signOut';

function renderSignOut(success?: string) {
  const client = makeQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return renderHook(() => useSignOut({ success }), { wrapper });
}

beforeEach(() => {
  resetSignOutHold();
  window.localStorage.clear();
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('the sign-out', () => {
  it('removes all the page stored for the account and keeps the settings of the device', async () => {
    const device = {
      'varnu.backendUrl': 'http://127.0.0.1:8080',
      'varnu.theme': 'dark',
      'varnu.locale': 'zh',
      'varnu.clientMode': 'desktop',
    };
    for (const [key, value] of Object.entries(device)) window.localStorage.setItem(key, value);
    window.localStorage.setItem(composePrefillKey, 'Train Iris on the launch notes');
    storeReplayHint('t1', { title: '/browser_qa check', status: 'QUEUED', workPackageKind: 'browser_qa' });
    storeReplayHint('t2', { title: '/browser_qa again', status: 'QUEUED', workPackageKind: 'browser_qa' });
    storeAuthTokens('tok', 'csrf');
    useAppStore.getState().patchDraft({ text: 'half a thought' });
    const scope = accountScope();

    const { result } = renderSignOut();
    await act(async () => {
      expect(await result.current.run()).toBe('succeeded');
    });

    const left = Object.fromEntries(Object.entries(window.localStorage));
    expect(left).toEqual(device);
    expect(Object.keys(left).some((key) => key.startsWith(replayHintPrefix))).toBe(false);
    expect(scope.ended).toBe(true);
    expect(accountScope().ended).toBe(false);
    expect(useAppStore.getState().draft.text).toBe('');
  });

  // A double click, or a press repeated in haste: against a local service the next account is signed in by the
  // second press, and the settings drawer offers its button again.
  it.each([
    [0, 1],
    [120, 1],
    [400, 1],
    [signOutRepeatMs + 100, 2],
  ])('a second press %i ms after the first signs out %i time(s)', async (gap, times) => {
    vi.useFakeTimers({ toFake: ['performance', 'setTimeout', 'Date'] });
    const caught = catchToasts();
    const signOut = vi.spyOn(backendApi, 'signOut');
    const { result } = renderSignOut('Signed out');
    await act(async () => {
      await result.current.run();
    });
    await act(async () => {
      vi.advanceTimersByTime(gap);
      await result.current.run();
    });
    expect(signOut).toHaveBeenCalledTimes(times);
    expect(caught.filter((toast) => toast.text === 'Signed out')).toHaveLength(times);
  });
});
