// The one render harness of the web unit tests: a clean store, a fresh query cache, a memory router
// with a location probe (data-testid "location") and the page's own routes where given, toasts recorded
// (through the context and through the module facade). The records views draw come from ./fixtures.
import type { ReactElement, ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { render } from '@testing-library/react';
import { vi } from 'vitest';
import { useAppStore } from '../store/appStore';
import { registerToast, ToastContext, type ToastTone } from '../store/toast';
import type { AppState } from '../store/types';
import { backendApi } from '../api';
import { testBase } from './fixtures';

const pristine: AppState = useAppStore.getState();

/** Puts the one store back to its first state, with the given fields changed. */
export function resetStore(patch: Partial<AppState> = {}): void {
  useAppStore.setState({ ...pristine, ...patch }, true);
}

/** `resetStore` on the test address, in English. */
export function resetDrawerStore(patch: Partial<AppState> = {}): void {
  resetStore({ backendUrl: testBase, locale: 'en', ...patch });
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

type ToastMock = ReturnType<typeof vi.fn<(text: string) => void>>;

/** The toasts a view raised through the toast context, one mock per tone. */
export interface RecordedToasts {
  info: ToastMock;
  success: ToastMock;
  warn: ToastMock;
  error: ToastMock;
}

export interface PageRoute {
  path: string;
  element: ReactElement;
}

export interface RenderAppOptions {
  /** The address the memory router starts at; "/chats" unless given. */
  path?: string;
  /** The cache; `makeQueryClient()` unless given. */
  client?: QueryClient;
  /** Routes of the page under test; the rendered view is drawn at every address they do not match. */
  routes?: PageRoute[];
}

/**
 * Renders a view inside the providers the app gives it; returns the cache and the toasts raised through
 * the context beside Testing Library's result.
 */
export function renderApp(
  ui: ReactElement,
  { path = '/chats', client = makeQueryClient(), routes = [] }: RenderAppOptions = {},
) {
  const toasts: RecordedToasts = {
    info: vi.fn<(text: string) => void>(),
    success: vi.fn<(text: string) => void>(),
    warn: vi.fn<(text: string) => void>(),
    error: vi.fn<(text: string) => void>(),
  };
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <QueryClientProvider client={client}>
      <ToastContext.Provider value={toasts}>
        <MemoryRouter initialEntries={[path]} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
          <Routes>
            {routes.map((route) => (
              <Route key={route.path} path={route.path} element={route.element} />
            ))}
            <Route path="*" element={children} />
          </Routes>
          <LocationProbe />
        </MemoryRouter>
      </ToastContext.Provider>
    </QueryClientProvider>
  );
  return { client, toasts, ...render(ui, { wrapper }) };
}

/** A page's routes at `path`, nothing drawn elsewhere. */
export function renderRoutes(routes: PageRoute[], path: string, client?: QueryClient) {
  return renderApp(<></>, { path, routes, client });
}

/** `renderApp` at "/chats" with the given cache. */
export function renderWithApp(ui: ReactElement, client: QueryClient = makeQueryClient()) {
  return renderApp(ui, { client });
}

/** `renderApp` at "/me", where the drawers open. */
export function renderDrawer(ui: ReactElement, client?: QueryClient) {
  return renderApp(ui, { path: '/me', client });
}

/** `renderApp` with a cache that only turns retries off, as the shell's tests expect. */
export function renderInShell(ui: ReactElement, { path = '/chats', client }: RenderAppOptions = {}) {
  return renderApp(ui, { path, client: client ?? new QueryClient({ defaultOptions: { queries: { retry: false } } }) });
}

export interface CaughtToast {
  tone: ToastTone;
  text: string;
}

/** Routes every toast raised through the module facade into the returned list. */
export function catchToasts(): CaughtToast[] {
  const caught: CaughtToast[] = [];
  const push = (tone: ToastTone) => (text: string) => caught.push({ tone, text });
  registerToast({ info: push('info'), success: push('success'), warn: push('warn'), error: push('error') });
  return caught;
}

type Api = typeof backendApi;

/** Replaces one facade operation; an Error answer rejects. */
export function answer<K extends keyof Api>(name: K, value: unknown) {
  return vi
    .spyOn(backendApi, name)
    .mockImplementation((() => (value instanceof Error ? Promise.reject(value) : Promise.resolve(value))) as never);
}

/** A promise with its resolve and reject handed out, to hold an operation in flight. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
