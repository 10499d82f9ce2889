import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  composePrefillEvent,
  composePrefillKey,
  prefillComposer,
  subscribeToPrefill,
  takeStoredPrefill,
} from './composePrefill';

afterEach(() => window.localStorage.clear());

describe('composePrefill', () => {
  it('stores the text and announces it', () => {
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener(composePrefillEvent, listener);
    prefillComposer('Continue from here');
    window.removeEventListener(composePrefillEvent, listener);
    expect(seen).toEqual([{ text: 'Continue from here' }]);
    expect(window.localStorage.getItem(composePrefillKey)).toBe('Continue from here');
  });

  it('announces only when asked not to store', () => {
    const onText = vi.fn();
    const stop = subscribeToPrefill(onText);
    prefillComposer('Plan it', { store: false });
    stop();
    expect(onText).toHaveBeenCalledWith('Plan it');
    expect(window.localStorage.getItem(composePrefillKey)).toBeNull();
  });

  it('a stored text is taken once at mount', () => {
    window.localStorage.setItem(composePrefillKey, 'stored before');
    expect(takeStoredPrefill()).toBe('stored before');
    expect(takeStoredPrefill()).toBe('');
    expect(window.localStorage.getItem(composePrefillKey)).toBeNull();
  });

  it('removes the stored copy once the event delivered it, so it never comes back', () => {
    const onText = vi.fn();
    const stop = subscribeToPrefill(onText);
    prefillComposer('delivered');
    expect(onText).toHaveBeenCalledWith('delivered');
    expect(window.localStorage.getItem(composePrefillKey)).toBeNull();
    expect(takeStoredPrefill()).toBe('');
    stop();
  });

  it('keeps a different stored text for its own reader', () => {
    const onText = vi.fn();
    const stop = subscribeToPrefill(onText);
    window.localStorage.setItem(composePrefillKey, 'for later');
    window.dispatchEvent(new CustomEvent(composePrefillEvent, { detail: { text: 'now' } }));
    stop();
    expect(onText).toHaveBeenCalledWith('now');
    expect(window.localStorage.getItem(composePrefillKey)).toBe('for later');
  });

  it.each([[undefined], [null], [{}], [{ text: '' }], [{ text: 5 }], ['text']])(
    'ignores an event whose detail is %j',
    (detail) => {
      const onText = vi.fn();
      const stop = subscribeToPrefill(onText);
      window.dispatchEvent(new CustomEvent(composePrefillEvent, { detail }));
      stop();
      expect(onText).not.toHaveBeenCalled();
    },
  );

  it('stops listening after unsubscribe', () => {
    const onText = vi.fn();
    subscribeToPrefill(onText)();
    prefillComposer('late');
    expect(onText).not.toHaveBeenCalled();
  });
});
