// Test helpers for the templates, company goals, connectors and schedules drawers: a clean store,
// a fresh cache, a router with a location probe, and toasts caught in a list.
import type { ReactElement } from 'react';
import { vi } from 'vitest';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { render } from '@testing-library/react';
import { backendApi } from '../../api';
import { registerToast, useAppStore } from '../../store';
import type { AppState, ToastTone } from '../../store';

const pristine: AppState = useAppStore.getState();

export const testBase = 'http://127.0.0.1:9';

export function resetDrawerStore(patch: Partial<AppState> = {}): void {
  useAppStore.setState({ ...pristine, backendUrl: testBase, locale: 'en', ...patch }, true);
}

function LocationProbe() {
  return <div data-testid="location">{useLocation().pathname}</div>;
}

export interface CaughtToast {
  tone: ToastTone;
  text: string;
}

/** Routes every toast into the returned list. */
export function catchToasts(): CaughtToast[] {
  const caught: CaughtToast[] = [];
  const push = (tone: ToastTone) => (text: string) => caught.push({ tone, text });
  registerToast({ info: push('info'), success: push('success'), warn: push('warn'), error: push('error') });
  return caught;
}

export function renderDrawer(ui: ReactElement, client?: QueryClient) {
  const queryClient = client ?? new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 30_000 } } });
  const result = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={['/me']} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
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

type Api = typeof backendApi;

/** Replaces one facade operation; an Error answer rejects. */
export function answer<K extends keyof Api>(name: K, value: unknown) {
  return vi
    .spyOn(backendApi, name)
    .mockImplementation((() => (value instanceof Error ? Promise.reject(value) : Promise.resolve(value))) as never);
}

/** A promise with its resolve and reject handed out, to hold an operation open. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
