import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settleQuietMs, watchInputKeys } from './settleInput';

// The page's dispatch clock is the fake timers' clock; each key carries the toolkit's stamp given here.
let el: HTMLTextAreaElement;
const now = () => Date.now();

function key(stamp: number, init: KeyboardEventInit = { key: 'a' }): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'timeStamp', { value: stamp });
  el.dispatchEvent(event);
  return event;
}

beforeEach(() => {
  vi.useFakeTimers({ now: 10_000 });
  el = document.createElement('textarea');
  document.body.append(el);
});
afterEach(() => {
  el.remove();
  vi.useRealTimers();
});

describe('watchInputKeys', () => {
  it('a press that follows no typing acts at once, also right after the settler starts', () => {
    const settler = watchInputKeys(el, now);
    const then = vi.fn();
    settler.afterKeys(now(), then);
    expect(then).toHaveBeenCalledTimes(1);
    expect(settler.typing()).toBe(false);
    settler.dispose();
  });

  it('a press right after a key waits until no key came for the quiet spell', () => {
    const settler = watchInputKeys(el, now);
    key(now());
    vi.advanceTimersByTime(10);
    const then = vi.fn();
    settler.afterKeys(now(), then);
    expect(settler.typing()).toBe(true);
    vi.advanceTimersByTime(settleQuietMs - 11);
    expect(then).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(then).toHaveBeenCalledTimes(1);
    settler.dispose();
  });

  it('keys typed before the press that keep arriving after it hold it, the longer the later they come', () => {
    const settler = watchInputKeys(el, now);
    key(now());
    const pressStamp = now();
    const then = vi.fn();
    settler.afterKeys(pressStamp, then);
    // Keys stamped before the press come 100 ms apart: the last one 300 ms after its stamp.
    for (let i = 0; i < 3; i += 1) {
      vi.advanceTimersByTime(100);
      key(pressStamp - 1);
    }
    vi.advanceTimersByTime(settleQuietMs + 300);
    expect(then).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(then).toHaveBeenCalledTimes(1);
    settler.dispose();
  });

  it('a key stamped after the press ends the wait before that key changes the input', () => {
    const settler = watchInputKeys(el, now);
    key(now());
    const pressStamp = now() + 1;
    const seen: string[] = [];
    settler.afterKeys(pressStamp, () => seen.push(el.value));
    el.value = 'typed before';
    // The key's own change would come with its default action, after the listeners.
    el.addEventListener('keydown', () => seen.push('page listener'));
    key(pressStamp + 1, { key: 'x' });
    expect(seen).toEqual(['typed before', 'page listener']);
    settler.dispose();
  });

  it.each([
    ['Ctrl+Enter', { key: 'Enter', ctrlKey: true }],
    ['Cmd+Enter', { key: 'Enter', metaKey: true }],
  ])('%s after the press sends by itself: the waiting press is dropped', (_name, init) => {
    const settler = watchInputKeys(el, now);
    key(now());
    const then = vi.fn();
    settler.afterKeys(now() + 1, then);
    key(now() + 2, init);
    vi.advanceTimersByTime(settleQuietMs * 2);
    expect(then).not.toHaveBeenCalled();
    settler.dispose();
  });

  it.each([
    ['isComposing', { key: 'Enter', ctrlKey: true, isComposing: true }],
    ['key code 229', { key: 'Enter', ctrlKey: true, keyCode: 229 }],
  ])('the Ctrl+Enter that ends a composition (%s) sends nothing by itself: the waiting press sends', (_n, init) => {
    const settler = watchInputKeys(el, now);
    key(now());
    const then = vi.fn();
    settler.afterKeys(now() + 1, then);
    key(now() + 2, init);
    expect(then).toHaveBeenCalledTimes(1);
    settler.dispose();
    expect(then).toHaveBeenCalledTimes(1);
  });

  it('a second press while one waits joins it: one send', () => {
    const settler = watchInputKeys(el, now);
    key(now());
    const first = vi.fn();
    const second = vi.fn();
    settler.afterKeys(now(), first);
    settler.afterKeys(now(), second);
    vi.advanceTimersByTime(settleQuietMs);
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).not.toHaveBeenCalled();
    settler.dispose();
  });

  it('a press after the quiet spell acts at once; dispose acts on one still waiting and stops watching', () => {
    const settler = watchInputKeys(el, now);
    key(now());
    vi.advanceTimersByTime(settleQuietMs);
    const late = vi.fn();
    settler.afterKeys(now(), late);
    expect(late).toHaveBeenCalledTimes(1);

    key(now());
    const waiting = vi.fn();
    settler.afterKeys(now(), waiting);
    expect(waiting).not.toHaveBeenCalled();
    // The input goes (another view): the press it held acts now, once.
    settler.dispose();
    expect(waiting).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(settleQuietMs * 2);
    expect(waiting).toHaveBeenCalledTimes(1);
    key(now());
    expect(settler.typing()).toBe(false);
  });
});
