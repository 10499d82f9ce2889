// Runs before any library or application code: fills gaps of old web engines and tags the
// document with platform classes. Each step checks for what it needs and does nothing without it.

type Listener = ((event: Event) => void) | { handleEvent(event: Event): void };

export class AbortSignalShim {
  aborted = false;
  onabort: ((event: Event) => void) | null = null;
  private readonly listeners = new Set<Listener>();

  addEventListener(type: string, listener: Listener | null): void {
    if (type !== 'abort' || !listener) return;
    if (typeof listener === 'function' || typeof (listener as { handleEvent?: unknown }).handleEvent === 'function') {
      this.listeners.add(listener);
    }
  }

  removeEventListener(type: string, listener: Listener | null): void {
    if (type !== 'abort' || !listener) return;
    this.listeners.delete(listener);
  }

  dispatchEvent(event: Event): boolean {
    if (event.type !== 'abort') return true;
    if (typeof this.onabort === 'function') this.onabort.call(this, event);
    for (const listener of Array.from(this.listeners)) {
      if (typeof listener === 'function') listener.call(this, event);
      else listener.handleEvent(event);
    }
    return true;
  }
}

export class AbortControllerShim {
  readonly signal = new AbortSignalShim();

  abort(): void {
    if (this.signal.aborted) return;
    this.signal.aborted = true;
    const event = typeof Event === 'function' ? new Event('abort') : ({ type: 'abort' } as unknown as Event);
    this.signal.dispatchEvent(event);
  }
}

function installAbortPolyfill(): void {
  const scope = globalThis as unknown as Record<string, unknown>;
  if (typeof scope.AbortController === 'function') return;
  Object.defineProperty(scope, 'AbortController', { value: AbortControllerShim, writable: true, configurable: true });
  Object.defineProperty(scope, 'AbortSignal', { value: AbortSignalShim, writable: true, configurable: true });
}

const minModernAndroidVersion = 61;

export function platformClasses(userAgent: string): string[] {
  const classes: string[] = [];
  if (/android/i.test(userAgent)) {
    classes.push('varnu-android-native');
    const match = /(?:chrome|version)\/(\d+)/i.exec(userAgent);
    if (!match || Number(match[1]) < minModernAndroidVersion) classes.push('varnu-legacy-android');
  }
  if (/iphone|ipad|ipod/i.test(userAgent)) classes.push('varnu-ios-native');
  return classes;
}

export function tagPlatformClasses(): void {
  if (typeof document === 'undefined' || typeof navigator === 'undefined') return;
  const agent = typeof navigator.userAgent === 'string' ? navigator.userAgent : '';
  for (const name of platformClasses(agent)) document.documentElement.classList.add(name);
}

function firstPositive(...values: (number | undefined)[]): number {
  for (const value of values) {
    if (typeof value === 'number' && Number.isFinite(value) && value > 0) return Math.floor(value);
  }
  return 0;
}

export function syncViewportSize(): void {
  if (typeof window === 'undefined' || typeof document === 'undefined') return;
  const root = document.documentElement;
  const viewport = window.visualViewport;
  const width = firstPositive(viewport?.width, window.innerWidth, root.clientWidth);
  const height = firstPositive(viewport?.height, window.innerHeight, root.clientHeight);
  // A zero size (a hidden or collapsing window) keeps the last good value.
  if (width > 0) root.style.setProperty('--varnu-visual-viewport-width', `${width}px`);
  if (height > 0) root.style.setProperty('--varnu-visual-viewport-height', `${height}px`);
}

function installViewportSync(): void {
  if (typeof window === 'undefined') return;
  syncViewportSize();
  window.addEventListener('resize', syncViewportSize);
  window.addEventListener('orientationchange', syncViewportSize);
  window.visualViewport?.addEventListener('resize', syncViewportSize);
  window.visualViewport?.addEventListener('scroll', syncViewportSize);
}

type ScrollArgs = [ScrollToOptions?] | [number, number];

export function installScrollPolyfills(): void {
  if (typeof Element === 'undefined') return;
  const proto = Element.prototype as unknown as Record<string, unknown>;
  const apply = (el: Element, args: ScrollArgs, relative: boolean) => {
    const [first, second] = args;
    let left: number | undefined;
    let top: number | undefined;
    if (typeof first === 'object' && first !== null) {
      if (typeof first.left === 'number') left = first.left;
      if (typeof first.top === 'number') top = first.top;
    } else if (typeof first === 'number') {
      left = first;
      if (typeof second === 'number') top = second;
    }
    if (left !== undefined) el.scrollLeft = relative ? el.scrollLeft + left : left;
    if (top !== undefined) el.scrollTop = relative ? el.scrollTop + top : top;
  };
  if (typeof proto.scrollTo !== 'function') {
    proto.scrollTo = function scrollTo(this: Element, ...args: ScrollArgs) {
      apply(this, args, false);
    };
  }
  if (typeof proto.scrollBy !== 'function') {
    proto.scrollBy = function scrollBy(this: Element, ...args: ScrollArgs) {
      apply(this, args, true);
    };
  }
}

export function compatShim(): void {
  installAbortPolyfill();
  tagPlatformClasses();
  installViewportSync();
  installScrollPolyfills();
}
