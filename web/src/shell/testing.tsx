// Test helpers for the shell: a clean store, a fresh cache and a memory router with a location probe.
import type { ReactElement } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { render } from '@testing-library/react';
import { useAppStore } from '../store/appStore';
import type { AppState } from '../store/types';
import type { Task } from '../api/records';

const pristine: AppState = useAppStore.getState();

export function resetStore(patch: Partial<AppState> = {}): void {
  useAppStore.setState({ ...pristine, ...patch }, true);
}

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{location.pathname}</div>;
}

export function renderInShell(
  ui: ReactElement,
  { path = '/chats', client }: { path?: string; client?: QueryClient } = {},
) {
  const queryClient = client ?? new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const result = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[path]} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
        <Routes>
          <Route
            path="*"
            element={
              <>
                {ui}
                <LocationProbe />
              </>
            }
          />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { client: queryClient, ...result };
}

export function task(id: string, patch: Partial<Task> = {}): Task {
  return {
    id,
    projectId: 'p1',
    sessionId: 's1',
    agentId: null,
    title: `Task ${id}`,
    status: 'RUNNING',
    inputText: null,
    outputText: null,
    outputJson: null,
    routeSource: null,
    startedAt: null,
    finishedAt: null,
    createdAt: '2026-01-02T03:04:05.000Z',
    ...patch,
  };
}
