// Keeps the keyboard inside an open modal (a drawer, a dialog): Tab and Shift+Tab cycle through its
// controls instead of walking into the page behind, which `aria-modal` declares unreachable. Traps
// stack: only the one opened last holds the keyboard.
import { useEffect, type RefObject } from 'react';

const focusableSelector = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The controls of `root` that Tab reaches, in document order. */
export function focusablesIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(focusableSelector)).filter(
    (el) => !el.closest('[hidden],[inert],[aria-hidden="true"]') && getComputedStyle(el).visibility !== 'hidden',
  );
}

/**
 * Where Tab goes from `active` among `controls` of a trap (`backwards` for Shift+Tab): around the ends,
 * and in from outside; null lets the engine move inside the trap as usual.
 */
export function nextTrapStop(
  controls: readonly HTMLElement[],
  active: Element | null,
  backwards: boolean,
  root: HTMLElement,
): HTMLElement | null {
  if (controls.length === 0) return null;
  const first = controls[0];
  const last = controls[controls.length - 1];
  if (!active || active === root || !root.contains(active)) return backwards ? last : first;
  if (backwards && active === first) return last;
  if (!backwards && active === last) return first;
  return null;
}

const traps: HTMLElement[] = [];

/**
 * Whether a key press is Tab or Shift+Tab. WebKitGTK names Shift+Tab "Unidentified" (GTK's key is
 * ISO_Left_Tab); its code and key code still say Tab.
 */
export function isTabKey(event: Pick<KeyboardEvent, 'key' | 'code' | 'keyCode'>): boolean {
  return event.key === 'Tab' || event.code === 'Tab' || (event.key === 'Unidentified' && event.keyCode === 9);
}

export function useFocusTrap(ref: RefObject<HTMLElement>, active: boolean): void {
  useEffect(() => {
    const root = ref.current;
    if (!active || !root) return undefined;
    traps.push(root);
    const onKey = (event: KeyboardEvent) => {
      if (!isTabKey(event) || traps[traps.length - 1] !== root) return;
      const controls = focusablesIn(root);
      const stop = nextTrapStop(controls, document.activeElement, event.shiftKey, root);
      if (stop !== null) {
        event.preventDefault();
        stop.focus();
        return;
      }
      // An empty trap keeps the focus where it is (the root, focused by script).
      if (controls.length === 0) {
        event.preventDefault();
        return;
      }
      // The engine moves on by itself; should it count a stop this list does not (a scrolling box), and
      // leave the trap, the focus comes back in.
      const backwards = event.shiftKey;
      window.setTimeout(() => {
        if (traps[traps.length - 1] !== root || root.contains(document.activeElement)) return;
        const again = focusablesIn(root);
        again[backwards ? again.length - 1 : 0]?.focus();
      }, 0);
    };
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      const at = traps.lastIndexOf(root);
      if (at >= 0) traps.splice(at, 1);
    };
  }, [ref, active]);
}
