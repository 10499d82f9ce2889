import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { useAppStore } from '../store/appStore';
import { healthIntervalMs, useBackendHealth } from './health';
import { resetStore } from '../testing';

function Loop() {
  useBackendHealth();
  return null;
}

interface Pending {
  url: string;
  answer: (status: number) => void;
  fail: () => void;
}

let pending: Pending[];
beforeEach(() => {
  vi.useFakeTimers();
  resetStore({ backendUrl: 'http://127.0.0.1:7001' });
  pending = [];
  vi.stubGlobal(
    'fetch',
    (url: string) =>
      new Promise<Response>((resolve, reject) =>
        pending.push({
          url,
          answer: (status) => resolve(new Response(null, { status })),
          fail: () => reject(new TypeError('Failed to fetch')),
        }),
      ),
  );
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const settle = () =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });

describe('backend health loop', () => {
  it('a probe that finds what the last one found leaves the store alone', async () => {
    render(<Loop />);
    pending[0].answer(200);
    await settle();
    const stored = useAppStore.getState().backend;
    expect(stored.online).toBe(true);
    let writes = 0;
    const stop = useAppStore.subscribe(() => (writes += 1));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(healthIntervalMs);
    });
    pending[1].answer(200);
    await settle();
    expect(writes).toBe(0);
    expect(useAppStore.getState().backend).toBe(stored);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(healthIntervalMs);
    });
    pending[2].answer(503);
    await settle();
    expect(writes).toBe(1);
    expect(useAppStore.getState().backend.online).toBe(false);
    stop();
  });

  it('probes at once and every 15 s, storing online and offline results', async () => {
    render(<Loop />);
    expect(pending.map((p) => p.url)).toEqual(['http://127.0.0.1:7001/health']);
    pending[0].answer(200);
    await settle();
    expect(useAppStore.getState().backend).toMatchObject({ online: true, url: 'http://127.0.0.1:7001' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(healthIntervalMs - 1);
    });
    expect(pending).toHaveLength(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(pending).toHaveLength(2);
    pending[1].fail();
    await settle();
    expect(useAppStore.getState().backend).toEqual({ online: false, latencyMs: 0, url: 'http://127.0.0.1:7001' });
  });

  it('a slow answer that arrives after a newer one does not overwrite it', async () => {
    render(<Loop />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(healthIntervalMs);
    });
    expect(pending).toHaveLength(2);
    pending[1].answer(200);
    await settle();
    pending[0].answer(503);
    await settle();
    expect(useAppStore.getState().backend.online).toBe(true);
  });

  it('after the base changes, answers of the old loop are dropped and the new base is probed', async () => {
    render(<Loop />);
    act(() => useAppStore.getState().setBackendUrl('http://127.0.0.1:7002'));
    expect(pending.map((p) => p.url)).toEqual(['http://127.0.0.1:7001/health', 'http://127.0.0.1:7002/health']);
    pending[1].fail();
    await settle();
    pending[0].answer(200);
    await settle();
    expect(useAppStore.getState().backend).toEqual({ online: false, latencyMs: 0, url: 'http://127.0.0.1:7002' });
  });

  it('stops probing on unmount', async () => {
    const { unmount } = render(<Loop />);
    unmount();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(healthIntervalMs * 3);
    });
    expect(pending).toHaveLength(1);
  });
});
