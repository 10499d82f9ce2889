// A press on the send button acts only once the keys typed before it have reached the input. The engine queues
// keys and pointer events apart and hands the page the next key only when it has taken the one before, so on a
// busy machine a click can arrive while keys typed earlier are still on their way: a send taken then carried a
// cut line, and the rest of it stayed behind in the input.
//
// Every event carries the time the toolkit stamped it with (the same clock for keys and presses), so a key stamped
// after the press shows that every key before the press has come (they come in order). Without such a key the
// keys have come when none has arrived for a quiet spell: keys on their way arrive back to back. How far behind
// the queues are shows in how much later than its stamp an event arrives (against the least seen, which is the
// clocks' own offset); the spell grows by that much, since a key typed just before the press arrives that late.
// A press that follows no recent typing acts at once.
import { useEffect, useMemo, useRef } from 'react';
import { isCompositionKey } from '../keys';

/** No key for this long (plus how far the queues are behind), and the keys typed before a press have all come. */
export const settleQuietMs = 150;

export interface InputSettler {
  /** Whether a key reached the input within the quiet spell: keys may still be on their way. */
  typing(): boolean;
  /**
   * Runs `then` once the keys typed before the press stamped `pressStamp` have reached the input: at once when
   * none was typed lately. A press while one waits joins it (the button's press and its click are one send).
   */
  afterKeys(pressStamp: number, then: () => void): void;
  /**
   * Stops watching; a press still waiting acts now: the input goes (another page, another view), and what its
   * keys brought is in the draft. A press whose account signed out meanwhile sends nothing (its send checks).
   */
  dispose(): void;
}

/**
 * A key that sends by itself (Ctrl or Cmd with Enter): it reads the input as the waiting press would. The Enter
 * that ends a composition only commits text: it sends nothing, and the waiting press still sends.
 */
const sendsItself = (event: KeyboardEvent) =>
  event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !isCompositionKey(event);

/** Watches the keys that reach `el`; `now` is the clock of dispatch (the page's), in ms. */
export function watchInputKeys(el: HTMLElement, now: () => number = () => performance.now()): InputSettler {
  let lastKeyAt = Number.NEGATIVE_INFINITY;
  let lastKeyLag = 0;
  let leastLag = Number.POSITIVE_INFINITY;
  let waiting: { stamp: number; lag: number; then: () => void; timer: number } | null = null;

  const quietFor = () => now() - lastKeyAt;
  const lagOf = (stamp: number) => {
    const lag = now() - stamp;
    leastLag = Math.min(leastLag, lag);
    return lag;
  };
  const finish = (run: boolean) => {
    const pending = waiting;
    if (!pending) return;
    waiting = null;
    window.clearTimeout(pending.timer);
    if (run) pending.then();
  };
  const arm = () => {
    if (!waiting) return;
    window.clearTimeout(waiting.timer);
    const spell = settleQuietMs + Math.max(0, Math.max(lastKeyLag, waiting.lag) - leastLag);
    waiting.timer = window.setTimeout(
      () => {
        if (quietFor() >= spell) finish(true);
        else arm();
      },
      Math.max(0, spell - quietFor()),
    );
  };
  // Capture, before the key changes the input: a key stamped after the press is not part of what it sends.
  const onKey = (event: KeyboardEvent) => {
    if (waiting && event.timeStamp > waiting.stamp) finish(!sendsItself(event));
    lastKeyAt = now();
    lastKeyLag = lagOf(event.timeStamp);
    arm();
  };
  el.addEventListener('keydown', onKey, true);

  return {
    typing: () => quietFor() < settleQuietMs,
    afterKeys(pressStamp, then) {
      if (waiting) return;
      const pressLag = lagOf(pressStamp);
      if (quietFor() >= settleQuietMs) {
        then();
        return;
      }
      waiting = { stamp: pressStamp, lag: pressLag, then, timer: 0 };
      arm();
    },
    dispose() {
      el.removeEventListener('keydown', onKey, true);
      finish(true);
    },
  };
}

/** The settler of the input `ref` points at while mounted; its methods are stable. */
export function useInputSettler(ref: {
  readonly current: HTMLElement | null;
}): Pick<InputSettler, 'typing' | 'afterKeys'> {
  const settler = useRef<InputSettler | null>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    const watching = watchInputKeys(el);
    settler.current = watching;
    return () => {
      settler.current = null;
      watching.dispose();
    };
  }, [ref]);
  return useMemo(
    () => ({
      typing: () => settler.current?.typing() ?? false,
      afterKeys: (pressStamp: number, then: () => void) => {
        if (settler.current) settler.current.afterKeys(pressStamp, then);
        else then();
      },
    }),
    [],
  );
}
