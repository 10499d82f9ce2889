// A busy marker several writes of a view share (the team page's rows, the connectors drawer's actions), handed to
// each write's `useWrite` as its `marker`. The marker is set as a write starts, in the press's own task, where the
// mutation's own `isPending` would only render a tick later, and cleared as it ends, refreshes included. A later
// start takes the marker over, and whichever write ends first clears it. `marked(markerOf)` gives the start and
// the end of one write (as mutation callbacks, `onMutate` and `onSettled`).
import { useCallback, useRef, useState } from 'react';

export interface MarkerOptions<V> {
  onMutate: (variables: V) => void;
  onSettled: () => void;
}

export interface WriteMarker<M> {
  /** The marker of the write started last, until any write ends; null while none runs. */
  marker: M | null;
  busy: boolean;
  /** Whether a write runs now, before a render could show it: a second click refused here starts nothing. */
  running: () => boolean;
  marked: <V>(markerOf: (variables: V) => M) => MarkerOptions<V>;
}

export function useWriteMarker<M>(): WriteMarker<M> {
  const [marker, setMarker] = useState<M | null>(null);
  const now = useRef<M | null>(null);
  const marked = useCallback(<V>(markerOf: (variables: V) => M): MarkerOptions<V> => {
    const set = (next: M | null) => {
      now.current = next;
      setMarker(next);
    };
    return { onMutate: (variables) => set(markerOf(variables)), onSettled: () => set(null) };
  }, []);
  const running = useCallback(() => now.current !== null, []);
  return { marker, busy: marker !== null, running, marked };
}
