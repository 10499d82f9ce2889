import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { useAppStore } from '../store/appStore';
import { routes } from './routes';

const pristine = useAppStore.getState();

function renderAt(path: string) {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <RouterProvider router={router} future={{ v7_startTransition: true }} />
    </QueryClientProvider>,
  );
  return router;
}

beforeEach(() => {
  vi.stubGlobal('fetch', () => Promise.reject(new TypeError('no network in unit tests')));
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  useAppStore.setState({ ...pristine }, true);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('route table', () => {
  it.each([
    ['/team', 'native-team-tab-root', 'Varnu · Team'],
    ['/team/m1', 'native-member-profile-page', 'Varnu · Member'],
    ['/discover', 'native-discover-tab-root', 'Varnu · Discover'],
    ['/discover/boss-brief', 'native-boss-brief-page', 'Varnu · Boss Brief'],
    ['/discover/team-growth', 'native-team-growth-page', 'Varnu · Team Growth'],
    ['/me', 'native-me-tab-root', 'Varnu · Me'],
    ['/approvals', 'native-approvals-page', 'Varnu · Approvals'],
    ['/sessions/s1/info', 'native-group-info-page', 'Varnu · Chat Info'],
  ])('%s renders its page inside the shell and titles the window', async (path, testId, title) => {
    renderAt(path);
    const page = screen.getByTestId(testId);
    expect(screen.getByTestId('native-shell').contains(page)).toBe(true);
    expect(document.getElementById('native-main')?.contains(page)).toBe(true);
    await waitFor(() => expect(document.title).toBe(title));
  });

  it('the index redirects to /chats, replacing the entry', async () => {
    const router = renderAt('/');
    await waitFor(() => expect(router.state.location.pathname).toBe('/chats'));
    expect(router.state.historyAction).toBe('REPLACE');
    await waitFor(() => expect(document.title).toBe('Varnu · Chats'));
  });

  it('an unknown address shows the router\u2019s not-found view, without the shell', () => {
    renderAt('/help');
    expect(screen.queryByTestId('native-shell')).toBeNull();
    expect(screen.getByText(/404/)).toBeTruthy();
  });

  it('keeps every drawer mounted but renders only the open one', () => {
    renderAt('/team');
    expect(document.querySelectorAll('[role="dialog"]').length).toBe(0);
    useAppStore.getState().setOpenDrawer('connectors');
    return waitFor(() => {
      expect(screen.getByTestId('native-connectors-drawer-shell')).toBeTruthy();
      expect(document.querySelectorAll('[role="dialog"]').length).toBe(1);
    });
  });
});
