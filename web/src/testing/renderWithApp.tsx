// The one render harness of the web unit tests: a clean store, a fresh query cache, a memory router
// with a location probe (data-testid "location"), and factories for the records views draw.
import type { ReactElement, ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { render } from '@testing-library/react';
import { useAppStore } from '../store/appStore';
import type { AppState } from '../store/types';
import type { ChatMessage, Session, Task } from '../api';

const pristine: AppState = useAppStore.getState();

/** Puts the one store back to its first state, with the given fields changed. */
export function resetStore(patch: Partial<AppState> = {}): void {
  useAppStore.setState({ ...pristine, ...patch }, true);
}

/** A cache that never retries, ignores window focus and keeps answers fresh for 30 s. */
export function makeQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: { queries: { retry: false, refetchOnWindowFocus: false, staleTime: 30_000 } },
  });
}

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{location.pathname}</div>;
}

export interface RenderAppOptions {
  /** The address the memory router starts at; "/chats" unless given. */
  path?: string;
  /** The cache; `makeQueryClient()` unless given. */
  client?: QueryClient;
}

/** Renders a view inside the providers the app gives it; returns the cache beside Testing Library's result. */
export function renderApp(ui: ReactElement, { path = '/chats', client = makeQueryClient() }: RenderAppOptions = {}) {
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={[path]} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
        <Routes>
          <Route
            path="*"
            element={
              <>
                {children}
                <LocationProbe />
              </>
            }
          />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>
  );
  return { client, ...render(ui, { wrapper }) };
}

/** `renderApp` at "/chats" with the given cache. */
export function renderWithApp(ui: ReactElement, client: QueryClient = makeQueryClient()) {
  return renderApp(ui, { client });
}

/** `renderApp` with a cache that only turns retries off, as the shell's tests expect. */
export function renderInShell(ui: ReactElement, { path = '/chats', client }: RenderAppOptions = {}) {
  return renderApp(ui, { path, client: client ?? new QueryClient({ defaultOptions: { queries: { retry: false } } }) });
}

export function session(id: string, patch: Partial<Session> = {}): Session {
  return { id, projectId: `p-${id}`, type: 'GROUP', name: `Chat ${id}`, lastMessageAt: '', unreadCount: 0, ...patch };
}

export function message(id: string, patch: Partial<ChatMessage> = {}): ChatMessage {
  return { id, role: 'assistant', agentId: 'Ada', text: `text ${id}`, createdAt: '2026-12-15T10:00:00.000Z', ...patch };
}

/** A queued task of chat s1 in project p1. */
export function task(id: string, patch: Partial<Task> = {}): Task {
  return {
    id,
    projectId: 'p1',
    sessionId: 's1',
    agentId: null,
    title: `Task ${id}`,
    status: 'QUEUED',
    inputText: null,
    outputText: null,
    outputJson: null,
    routeSource: null,
    startedAt: null,
    finishedAt: null,
    createdAt: '2026-12-15T10:00:00.000Z',
    ...patch,
  };
}

/** A running task of chat s1, created at 2026-01-02T03:04:05Z. */
export function runningTask(id: string, patch: Partial<Task> = {}): Task {
  return task(id, { status: 'RUNNING', createdAt: '2026-01-02T03:04:05.000Z', ...patch });
}
