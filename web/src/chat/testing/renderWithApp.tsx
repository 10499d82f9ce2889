// Test helpers for the chat and drop views: a fresh query cache, a router and a clean store.
import type { ReactElement, ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { render } from '@testing-library/react';
import { useAppStore } from '../../store';
import type { AppState } from '../../store';
import type { ChatMessage, Session, Task } from '../../api/records';

const pristine: AppState = useAppStore.getState();

/** Puts the one store back to its first state, with the given fields changed. */
export function resetStore(patch: Partial<AppState> = {}): void {
  useAppStore.setState({ ...pristine, ...patch }, true);
}

export function makeQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: { queries: { retry: false, refetchOnWindowFocus: false, staleTime: 30_000 } },
  });
}

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{location.pathname}</div>;
}

export function renderWithApp(ui: ReactElement, client: QueryClient = makeQueryClient()) {
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={['/chats']} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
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

export function session(id: string, patch: Partial<Session> = {}): Session {
  return { id, projectId: `p-${id}`, type: 'GROUP', name: `Chat ${id}`, lastMessageAt: '', unreadCount: 0, ...patch };
}

export function message(id: string, patch: Partial<ChatMessage> = {}): ChatMessage {
  return { id, role: 'assistant', agentId: 'Ada', text: `text ${id}`, createdAt: '2026-12-15T10:00:00.000Z', ...patch };
}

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
