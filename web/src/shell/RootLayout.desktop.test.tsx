// The root layout inside the desktop program: the runtime object exists before any module loads.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const runtime = vi.hoisted(() => {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const answers = new Map<string, (args: Record<string, unknown>) => unknown>();
  let next = 1;
  const internals = {
    invoke(cmd: string, args: Record<string, unknown> = {}) {
      calls.push({ cmd, args });
      if (cmd === 'plugin:event|listen') return Promise.resolve(next++);
      const answer = answers.get(cmd);
      if (!answer) return Promise.resolve(null);
      try {
        return Promise.resolve(answer(args));
      } catch (error) {
        return Promise.reject(String(error));
      }
    },
    transformCallback: () => next++,
    unregisterCallback: () => undefined,
    convertFileSrc: (path: string) => `asset://localhost/${encodeURIComponent(path)}`,
    metadata: { currentWindow: { label: 'main' }, currentWebview: { windowLabel: 'main', label: 'main' } },
  };
  Object.defineProperty(window, '__RT_INTERNALS__', { value: internals, configurable: true });
  return { calls, answers };
});

import { act, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { routes } from '../app/routes';
import { isDesktopApp } from '../native/nativeBridge';
import { useAppStore } from '../store/appStore';
import { resetStore } from '../testing';

function renderAt(path: string) {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <RouterProvider router={router} future={{ v7_startTransition: true }} />
    </QueryClientProvider>,
  );
  return router;
}

beforeEach(() => {
  runtime.calls.length = 0;
  runtime.answers.clear();
  vi.stubGlobal('fetch', () => Promise.reject(new TypeError('no network in unit tests')));
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  resetStore();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const callsOf = (cmd: string) => runtime.calls.filter((call) => call.cmd === cmd);

describe('RootLayout in the desktop program', () => {
  it('is detected as the desktop program', () => {
    expect(isDesktopApp()).toBe(true);
  });

  it('titles the native window on every route change', async () => {
    const router = renderAt('/team');
    await waitFor(() =>
      expect(callsOf('plugin:window|set_title').map((c) => c.args)).toEqual([{ label: 'main', value: 'Varnu · Team' }]),
    );
    await act(() => router.navigate('/sessions/s1/info'));
    await waitFor(() => expect(callsOf('plugin:window|set_title').at(-1)?.args.value).toBe('Varnu · Chat Info'));
    expect(document.title).toBe('Varnu · Chat Info');
  });

  it('probes the normalised base through the native command and shows its answer', async () => {
    resetStore({ backendUrl: '  http://127.0.0.1:7005/// ' });
    runtime.answers.set('ping_backend', () => ({ ok: true, latency_ms: 31, status: 200 }));
    renderAt('/me');
    await waitFor(() =>
      expect(screen.getByTestId('native-backend-status').getAttribute('aria-label')).toBe(
        'Backend online, 31 milliseconds',
      ),
    );
    expect(callsOf('ping_backend')[0].args).toEqual({ url: 'http://127.0.0.1:7005' });
    expect(useAppStore.getState().backend.url).toBe('  http://127.0.0.1:7005/// ');
  });

  it('a rejected native probe shows the backend offline', async () => {
    // Start from an online record, so only the failed probe can turn it offline.
    resetStore({ backend: { online: true, latencyMs: 5, url: 'http://127.0.0.1:8080' } });
    runtime.answers.set('ping_backend', () => {
      throw 'Could not connect to server';
    });
    renderAt('/me');
    await waitFor(() => expect(callsOf('ping_backend')).toHaveLength(1));
    await waitFor(() =>
      expect(screen.getByTestId('native-backend-status').getAttribute('aria-label')).toBe('Backend offline'),
    );
  });

  it('subscribes to the window\u2019s file drops', async () => {
    renderAt('/chats');
    await waitFor(() =>
      expect(callsOf('plugin:event|listen').map((c) => c.args.event)).toEqual(
        expect.arrayContaining(['rt://drag-enter', 'rt://drag-over', 'rt://drag-drop', 'rt://drag-leave']),
      ),
    );
  });
});
