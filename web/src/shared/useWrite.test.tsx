import { describe, expect, it, vi } from 'vitest';
import type { ReactNode } from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { accountScope, endAccountScope, type AccountScope } from '../api';
import { catchToasts, deferred, makeQueryClient } from '../testing';
import { useWrite, type WriteOutcome, type WriteSpec } from './useWrite';
import { useWriteMarker } from './writeMarker';

type Held = ReturnType<typeof deferred<string>>;

function renderWith<T>(hook: () => T) {
  const client = makeQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return { client, ...renderHook(hook, { wrapper }) };
}

/** One write whose answers the test hands out one by one. */
function heldWrite(extra: Partial<WriteSpec<string, string, never>> = {}) {
  const answers: Held[] = [];
  const send = vi.fn((_name: string) => {
    const held = deferred<string>();
    answers.push(held);
    return held.promise;
  });
  const view = renderWith(() => useWrite<string, string>({ send, success: (answer) => `saved ${answer}`, ...extra }));
  return { answers, send, ...view };
}

describe('useWrite', () => {
  it.each([
    { case: 'a write that goes out once', again: undefined, sends: 1, outcomes: ['succeeded', 'refused'] },
    { case: 'a write a second press sends again', again: true, sends: 2, outcomes: ['succeeded', 'succeeded'] },
  ])('$case: two presses in one task send $sends', async ({ again, sends, outcomes }) => {
    const caught = catchToasts();
    const { answers, send, result } = heldWrite({ again });
    const ended: Promise<WriteOutcome>[] = [];
    act(() => {
      // Both presses run before any render could show the first as busy.
      ended.push(result.current.run('a'));
      ended.push(result.current.run('a'));
    });
    expect(result.current.busy).toBe(true);
    await waitFor(() => expect(send).toHaveBeenCalledTimes(sends));
    await act(async () => answers.forEach((held) => held.resolve('a')));
    expect(await Promise.all(ended)).toEqual(outcomes);
    expect(send).toHaveBeenCalledTimes(sends);
    await waitFor(() => expect(result.current.busy).toBe(false));
    expect(caught.filter((toast) => toast.tone === 'success')).toHaveLength(sends);

    // Once the write has ended, the next press goes out.
    act(() => void result.current.run('b'));
    await waitFor(() => expect(send).toHaveBeenCalledTimes(sends + 1));
  });

  it('runs the steps after the answer in order, the refresh awaited, and the toast first where asked', async () => {
    for (const toastFirst of [false, true]) {
      const steps: string[] = [];
      const caught = catchToasts();
      const refreshed = deferred<void>();
      const { result } = renderWith(() =>
        useWrite<string, string>({
          send: (name) => Promise.resolve(`answer to ${name}`),
          settle: (answer, name) => steps.push(`settle ${answer} ${name}`),
          refresh: () => {
            steps.push('refresh');
            return refreshed.promise.then(() => steps.push('refreshed'));
          },
          done: () => steps.push('done'),
          success: (answer) => {
            steps.push('toast');
            return `ok: ${answer}`;
          },
          after: () => steps.push('after'),
          toastFirst,
        }),
      );
      let outcome: Promise<WriteOutcome> = Promise.resolve('refused');
      act(() => {
        outcome = result.current.run('x');
      });
      await waitFor(() => expect(steps).toContain('refresh'));
      // Held by the refresh: nothing after it yet, and the write still busy.
      expect(steps).not.toContain('done');
      expect(result.current.busy).toBe(true);
      await act(async () => refreshed.resolve());
      expect(await outcome).toBe('succeeded');
      const expected = toastFirst
        ? ['settle answer to x x', 'toast', 'refresh', 'refreshed', 'done', 'after']
        : ['settle answer to x x', 'refresh', 'refreshed', 'done', 'toast', 'after'];
      expect(steps).toEqual(expected);
      expect(caught).toEqual([{ tone: 'success', text: 'ok: answer to x' }]);
    }
  });

  it('refreshes the roots it names through the cache and waits for them', async () => {
    const { client, result } = renderWith(() =>
      useWrite<void, string>({ send: () => Promise.resolve('ok'), refresh: () => [['native-memory-items']] }),
    );
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    await act(async () => {
      expect(await result.current.run()).toBe('succeeded');
    });
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ['native-memory-items'] });
  });

  it('reports a failure with its toast, after `failed`, and frees the write again', async () => {
    const caught = catchToasts();
    const failed = vi.fn();
    const { answers, send, result } = heldWrite({ failed, failure: (error) => `failed: ${String(error)}` });
    let outcome: Promise<WriteOutcome> = Promise.resolve('refused');
    act(() => {
      outcome = result.current.run('a');
    });
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    await act(async () => answers[0].reject(new Error('nope')));
    expect(await outcome).toBe('failed');
    expect(failed).toHaveBeenCalledWith(new Error('nope'), 'a');
    expect(caught).toEqual([{ tone: 'error', text: 'failed: Error: nope' }]);
    await waitFor(() => expect(result.current.busy).toBe(false));
    act(() => void result.current.run('a'));
    await waitFor(() => expect(send).toHaveBeenCalledTimes(2));
  });

  it('a failure without a text says nothing', async () => {
    const caught = catchToasts();
    const { result } = renderWith(() => useWrite<void, string>({ send: () => Promise.reject(new Error('x')) }));
    await act(async () => {
      expect(await result.current.run()).toBe('failed');
    });
    expect(caught).toEqual([]);
  });

  it.each([
    { case: 'the same marker', exclusive: false, second: 'a', sent: ['a'], marker: 'first:a' },
    { case: 'another marker', exclusive: false, second: 'b', sent: ['a', 'b'], marker: 'second:b' },
    { case: 'another marker of an exclusive one', exclusive: true, second: 'b', sent: ['a'], marker: 'first:a' },
  ])('under a shared marker, a press of $case while one runs', async ({ exclusive, second, sent, marker }) => {
    const held = deferred<void>();
    const names: string[] = [];
    const send = (name: string) => {
      names.push(name);
      return held.promise;
    };
    const { result } = renderWith(() => {
      const shared = useWriteMarker<string>();
      const first = useWrite({ marker: { on: shared, of: (name: string) => `first:${name}`, exclusive }, send });
      const other = useWrite({ marker: { on: shared, of: (name: string) => `second:${name}`, exclusive }, send });
      return { shared, first, other };
    });
    act(() => {
      void result.current.first.run('a');
      if (second === 'a') void result.current.first.run('a');
      else void result.current.other.run(second);
    });
    expect(result.current.shared.marker).toBe(marker);
    await waitFor(() => expect(names).toHaveLength(sent.length));
    await act(async () => held.resolve());
    await waitFor(() => expect(result.current.shared.marker).toBeNull());
    expect(names).toEqual(sent);
  });

  it('a busy state held elsewhere refuses a press and is started and ended with the write', async () => {
    let inFlight: string | null = 'earlier';
    const hold = {
      running: () => inFlight !== null,
      start: vi.fn((name: string) => (inFlight = name)),
      end: vi.fn(() => (inFlight = null)),
    };
    const held = deferred<string>();
    const send = vi.fn((_name: string) => held.promise);
    const { result } = renderWith(() => useWrite({ hold, send }));
    await act(async () => {
      expect(await result.current.run('a')).toBe('refused');
    });
    expect(send).not.toHaveBeenCalled();

    inFlight = null;
    let outcome: Promise<WriteOutcome> = Promise.resolve('refused');
    act(() => {
      outcome = result.current.run('b');
    });
    expect(hold.start).toHaveBeenCalledWith('b');
    expect(inFlight).toBe('b');
    await act(async () => held.resolve('ok'));
    expect(await outcome).toBe('succeeded');
    expect(hold.end).toHaveBeenCalledWith('b');
    expect(inFlight).toBeNull();
  });

  // A sign-out while the answer is on its way: whatever the answer, nothing of the write acts for the next account.
  it.each([
    ['a success', (held: Held) => held.resolve('late'), 'ended'],
    ['a failure', (held: Held) => held.reject(new Error('DOWN')), 'ended'],
  ] as const)('%s answered after the account signed out runs no step and shows no toast', async (_n, answer, end) => {
    const caught = catchToasts();
    const steps: string[] = [];
    const { answers, result } = heldWrite({
      settle: () => steps.push('settle'),
      refresh: () => {
        steps.push('refresh');
        return Promise.resolve();
      },
      done: () => steps.push('done'),
      after: () => steps.push('after'),
      failed: () => steps.push('failed'),
      failure: () => 'failed',
    });
    let outcome: Promise<WriteOutcome> = Promise.resolve('refused');
    act(() => {
      outcome = result.current.run('a');
    });
    await waitFor(() => expect(answers).toHaveLength(1));
    endAccountScope();
    await act(async () => answer(answers[0]));
    expect(await outcome).toBe(end);
    expect(steps).toEqual([]);
    expect(caught).toEqual([]);
  });

  it('the send gets the scope of its press, and the write that ends the account runs its steps', async () => {
    const caught = catchToasts();
    const scopes: AccountScope[] = [];
    const done = vi.fn();
    const { result } = renderWith(() =>
      useWrite({
        endsAccount: true,
        send: (_none: void, scope) => {
          scopes.push(scope);
          endAccountScope();
          return Promise.resolve();
        },
        done,
        success: () => 'Signed out',
        info: true,
      }),
    );
    const before = accountScope();
    await act(async () => {
      expect(await result.current.run()).toBe('succeeded');
    });
    expect(scopes).toEqual([before]);
    expect(before.ended).toBe(true);
    expect(done).toHaveBeenCalledTimes(1);
    expect(caught.map((toast) => toast.text)).toEqual(['Signed out']);
  });
});
