import { describe, expect, it } from 'vitest';
import type { ReactNode } from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClientProvider, useMutation } from '@tanstack/react-query';
import { deferred, makeQueryClient } from '../testing';
import { useWriteMarker } from './writeMarker';

type Held = ReturnType<typeof deferred<void>>;

// Writes of one view under one marker, each held until the test lets it end.
function useTwoWrites() {
  const { marker, running, marked } = useWriteMarker<string>();
  const first = useMutation({
    mutationFn: ({ held }: { id: string; held: Held }) => held.promise,
    ...marked(({ id }: { id: string; held: Held }) => `first:${id}`),
  });
  const second = useMutation({
    mutationFn: ({ held }: { held: Held }) => held.promise,
    ...marked(() => 'second'),
  });
  return { marker, running, first, second };
}

function renderWrites() {
  const client = makeQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return renderHook(useTwoWrites, { wrapper });
}

describe('useWriteMarker', () => {
  it('is set as the write starts and cleared when the write ends, failed or not', async () => {
    const { result } = renderWrites();
    expect(result.current.marker).toBeNull();
    for (const end of ['resolve', 'reject'] as const) {
      const held = deferred<void>();
      act(() => {
        result.current.first.mutate({ id: 'a', held });
        // Seen at once, before any render.
        expect(result.current.running()).toBe(true);
      });
      expect(result.current.marker).toBe('first:a');
      await act(async () => {
        if (end === 'resolve') held.resolve();
        else held.reject(new Error('refused'));
      });
      await waitFor(() => expect(result.current.marker).toBeNull());
      expect(result.current.running()).toBe(false);
    }
  });

  it('goes to the write started last, and whichever write ends first clears it', async () => {
    const { result } = renderWrites();
    const a = deferred<void>();
    const b = deferred<void>();
    act(() => result.current.first.mutate({ id: 'a', held: a }));
    act(() => result.current.second.mutate({ held: b }));
    expect(result.current.marker).toBe('second');
    await act(async () => a.resolve());
    await waitFor(() => expect(result.current.marker).toBeNull());
    expect(result.current.running()).toBe(false);
    expect(result.current.second.isPending).toBe(true);

    // A later start takes the marker again while the other write still runs.
    const c = deferred<void>();
    act(() => result.current.first.mutate({ id: 'c', held: c }));
    expect(result.current.marker).toBe('first:c');
    await act(async () => b.resolve());
    await waitFor(() => expect(result.current.marker).toBeNull());
    await act(async () => c.resolve());
    await waitFor(() => expect(result.current.first.isPending).toBe(false));
    expect(result.current.marker).toBeNull();
  });
});
