// The shape of a view's write to the service (uploads and sign-ins are flows of their own): a TanStack mutation
// owned by one hook per write, with its busy state, its refresh and its toasts. A press starts the write through
// `run`, which marks it running in the press's own task: a second press made before the busy state has rendered (a
// double click within one task, a key repeat) finds the mark and is refused, where the mutation's pending flag
// would only show a render later.
// The steps after an answer, in order: `settle` (what the answer changes in the view), the awaited refresh
// through `invalidateRoots`, `done`, the success toast (or the toast first, where the view reports before it
// refreshes), then `after`. A failure runs `failed`, then the failure toast. Writes a view leaves enabled while
// they run (a second press sends again) say so with `again`.
// A write belongs to the account signed in at its press (`accountScope`): once that account has signed out, no
// step after its answer runs and no toast shows, whatever the answer was; a send of several steps takes the scope
// as its second argument and passes through it what it awaits besides the service's requests.
import { useMutation, useQueryClient, type QueryKey } from '@tanstack/react-query';
import { useCallback, useLayoutEffect, useRef } from 'react';
import { accountScope, invalidateRoots, isAccountEnded, type AccountScope, type ExactKey } from '../api';
import { toast, type ToastApi } from '../store';
import { useWriteMarker, type WriteMarker } from './writeMarker';

export type RefreshTarget = QueryKey | ExactKey;

/** A busy state kept outside the view (the composer's send in flight lives in the store). */
export interface WriteHold<V> {
  running: () => boolean;
  start: (variables: V) => void;
  end: (variables: V) => void;
}

export interface WriteSpec<V, R, M> {
  /** The request (or requests) of one write, for the account of `scope` (see `AccountScope.guard`). */
  send: (variables: V, scope: AccountScope) => Promise<R>;
  /** Right after the answer, before anything is refreshed. */
  settle?: (answer: R, variables: V) => void;
  /** Roots or factory keys refreshed and waited for; or a refresh of the view's own that resolves when done. */
  refresh?: (answer: R, variables: V) => readonly RefreshTarget[] | Promise<unknown>;
  /** The refresh is started, not waited for: what follows it goes on at once. */
  background?: boolean;
  /** After the refresh, before the success toast. */
  done?: (answer: R, variables: V) => void;
  /** After the success toast. */
  after?: (answer: R, variables: V) => void;
  /** The success toast's text; none shows no toast. */
  success?: (answer: R, variables: V) => string | undefined;
  /** The success toast is an info toast. */
  info?: boolean;
  /** The success toast comes before the refresh. */
  toastFirst?: boolean;
  /** Before the failure toast. */
  failed?: (error: unknown, variables: V) => void;
  /** The failure toast's text; none shows no toast (the view stays as it was). */
  failure?: (error: unknown, variables: V) => string | undefined;
  /**
   * A busy marker several writes share, set to `of(variables)` while this write runs. A second press of the
   * same marker is refused; with `exclusive`, a press while any write of the marker runs.
   */
  marker?: { on: WriteMarker<M>; of: (variables: V) => M; exclusive?: boolean };
  /** Where the toasts go: the view's toast context where it takes its toasts from there; else the module's. */
  toasts?: ToastApi;
  /** A busy state held elsewhere; a press while it says running is refused. */
  hold?: WriteHold<V>;
  /** The button stays enabled while the write runs: a second press sends again. */
  again?: boolean | ((variables: V) => boolean);
  /** The write ends the account itself (the sign-out): its steps run for the page that follows. */
  endsAccount?: boolean;
}

/**
 * How a press ended: its write succeeded (refresh and toast included) or failed, it was refused, or the account
 * it was made for signed out before it ended (nothing after the answer ran).
 */
export type WriteOutcome = 'succeeded' | 'failed' | 'refused' | 'ended';

interface Press<V> {
  variables: V;
  scope: AccountScope;
  /** Whether the steps after the answer belong to the scope (all writes but the sign-out). */
  bound: boolean;
}

export interface Write<V> {
  /** Starts the write unless refused; never rejects. */
  run: (variables: V) => Promise<WriteOutcome>;
  /** This write runs (from the render of the press that started it). */
  busy: boolean;
}

export function useWrite<V = void, R = unknown, M = never>(spec: WriteSpec<V, R, M>): Write<V> {
  const client = useQueryClient();
  const own = useWriteMarker<true>();
  // What runs now, by marker (or `true` for a write without one), seen at once, before any render.
  const running = useRef(new Set<unknown>());

  const report = (answer: R, variables: V) => {
    const text = spec.success?.(answer, variables);
    if (text === undefined) return;
    const toasts = spec.toasts ?? toast;
    if (spec.info) toasts.info(text);
    else toasts.success(text);
  };

  const { mutateAsync } = useMutation<R, unknown, Press<V>>({
    mutationFn: ({ variables, scope }) => spec.send(variables, scope),
    onSuccess: async (answer, { variables, scope, bound }) => {
      const ended = () => bound && scope.ended;
      if (ended()) return;
      spec.settle?.(answer, variables);
      if (spec.toastFirst) report(answer, variables);
      const targets = spec.refresh?.(answer, variables);
      const refresh = targets instanceof Promise || !targets ? targets : invalidateRoots(client, ...targets);
      if (spec.background) void refresh?.catch(() => undefined);
      else await refresh;
      if (ended()) return;
      spec.done?.(answer, variables);
      if (!spec.toastFirst) report(answer, variables);
      spec.after?.(answer, variables);
    },
    onError: (error, { variables, scope, bound }) => {
      if ((bound && scope.ended) || isAccountEnded(error)) return;
      spec.failed?.(error, variables);
      const text = spec.failure?.(error, variables);
      if (text !== undefined) (spec.toasts ?? toast).error(text);
    },
  });

  // The press handlers run after a commit, so `latest` holds the spec of the render they were drawn in; `run`
  // keeps one identity, as the mutation's own `mutate` does, for the effects and callbacks that depend on it.
  const latest = useRef(spec);
  useLayoutEffect(() => {
    latest.current = spec;
  });
  const { marked } = own;
  const run = useCallback(
    (variables: V): Promise<WriteOutcome> => {
      const now = latest.current;
      const { marker, hold } = now;
      const key: unknown = marker ? marker.of(variables) : true;
      const again = typeof now.again === 'function' ? now.again(variables) : now.again === true;
      if (!again) {
        const refused = hold
          ? hold.running()
          : running.current.has(key) || (marker?.exclusive === true && marker.on.running());
        if (refused) return Promise.resolve('refused');
      }
      running.current.add(key);
      const mine = marked(() => true as const);
      const shared = marker?.on.marked(marker.of);
      // The mutation first: it calls `send` one microtask later, and a request that leaves without awaiting
      // anything is then on its way before React renders the busy state set below (its flush is queued after).
      // Nothing runs between the mutation's start and the marks, so a second press still finds the marks.
      const scope = accountScope();
      const bound = now.endsAccount !== true;
      const outcome = mutateAsync({ variables, scope, bound });
      mine.onMutate(variables);
      shared?.onMutate(variables);
      hold?.start(variables);
      return outcome
        .then(
          (): WriteOutcome => (bound && scope.ended ? 'ended' : 'succeeded'),
          (): WriteOutcome => (bound && scope.ended ? 'ended' : 'failed'),
        )
        .finally(() => {
          running.current.delete(key);
          mine.onSettled();
          shared?.onSettled();
          hold?.end(variables);
        });
    },
    [mutateAsync, marked],
  );

  return { run, busy: own.busy };
}
