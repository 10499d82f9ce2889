// Test helpers for the simple drawers: a clean store, a fresh cache, toasts caught in a list and
// record builders.
import type { ReactElement } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router-dom';
import { render } from '@testing-library/react';
import type { Artifact, MemoryItem } from '../api';
import { registerToast, useAppStore, type AppState, type ToastTone } from '../store';

const pristine: AppState = useAppStore.getState();

export const testBase = 'http://127.0.0.1:9';

export function resetDrawerStore(patch: Partial<AppState> = {}): void {
  useAppStore.setState({ ...pristine, backendUrl: testBase, locale: 'en', ...patch }, true);
}

export interface CaughtToast {
  tone: ToastTone;
  text: string;
}

export function catchToasts(): CaughtToast[] {
  const caught: CaughtToast[] = [];
  const push = (tone: ToastTone) => (text: string) => caught.push({ tone, text });
  registerToast({ info: push('info'), success: push('success'), warn: push('warn'), error: push('error') });
  return caught;
}

export function renderDrawer(ui: ReactElement) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 30_000 } } });
  return {
    client,
    ...render(
      <QueryClientProvider client={client}>
        <MemoryRouter future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>{ui}</MemoryRouter>
      </QueryClientProvider>,
    ),
  };
}

export function memoryItem(id: string, patch: Partial<MemoryItem> = {}): MemoryItem {
  return {
    id,
    projectId: 'p1',
    title: `Memory ${id}`,
    type: 'FACT',
    visibility: 'PROJECT',
    summary: `Summary ${id}`,
    content: `Content ${id}`,
    source: 'MANUAL',
    sourceSessionId: null,
    sourceTaskId: null,
    sourceArtifactId: null,
    tags: [],
    pinned: false,
    createdAt: '2026-03-04T10:00:00.000Z',
    ...patch,
  };
}

export function artifact(id: string, patch: Partial<Artifact> = {}): Artifact {
  return {
    id,
    sessionId: 's1',
    type: 'pdf',
    isExtractedText: false,
    title: `Output ${id}`,
    downloadUrl: `${testBase}/api/v1/workspace/artifacts/${id}/download`,
    createdAt: '2026-03-04T10:00:00.000Z',
    ...patch,
  };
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
