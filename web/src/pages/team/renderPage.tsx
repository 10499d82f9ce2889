// Test helper for the team and member pages: a fresh cache, a clean store, a router holding the
// page's routes, a location probe and recorded toasts.
import type { ReactElement } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { render } from '@testing-library/react';
import { vi } from 'vitest';
import { ToastContext, useAppStore, type AppState } from '../../store';

const pristine: AppState = useAppStore.getState();

export function resetStore(patch: Partial<AppState> = {}): void {
  useAppStore.setState({ ...pristine, ...patch }, true);
}

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{location.pathname}</div>;
}

type ToastMock = ReturnType<typeof vi.fn<(text: string) => void>>;

export interface RecordedToasts {
  info: ToastMock;
  success: ToastMock;
  warn: ToastMock;
  error: ToastMock;
}

export function renderPage(routes: { path: string; element: ReactElement }[], path: string) {
  const client = new QueryClient({
    defaultOptions: { queries: { retry: false, refetchOnWindowFocus: false, staleTime: 30_000 } },
  });
  const toasts: RecordedToasts = {
    info: vi.fn<(text: string) => void>(),
    success: vi.fn<(text: string) => void>(),
    warn: vi.fn<(text: string) => void>(),
    error: vi.fn<(text: string) => void>(),
  };
  const result = render(
    <QueryClientProvider client={client}>
      <ToastContext.Provider value={toasts}>
        <MemoryRouter initialEntries={[path]} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
          <Routes>
            {routes.map((route) => (
              <Route key={route.path} path={route.path} element={route.element} />
            ))}
            <Route path="*" element={null} />
          </Routes>
          <LocationProbe />
        </MemoryRouter>
      </ToastContext.Provider>
    </QueryClientProvider>,
  );
  return { client, toasts, ...result };
}
