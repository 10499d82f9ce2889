import { afterEach, describe, expect, it, vi } from 'vitest';
import { AbortControllerShim, installScrollPolyfills, platformClasses, syncViewportSize } from './compatShim';
import { startsDark } from './theme';

describe('platformClasses', () => {
  it.each([
    ['Mozilla/5.0 (Linux; Android 9) Chrome/60.0 Mobile', ['varnu-android-native', 'varnu-legacy-android']],
    ['Mozilla/5.0 (Linux; Android 9) Chrome/61.0 Mobile', ['varnu-android-native']],
    ['Mozilla/5.0 (Linux; ANDROID 4.4) AppleWebKit', ['varnu-android-native', 'varnu-legacy-android']],
    ['Mozilla/5.0 (Linux; Android 4.4) Version/4.0 Chrome/30.0', ['varnu-android-native', 'varnu-legacy-android']],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 16_0)', ['varnu-ios-native']],
    ['Mozilla/5.0 (iPad)', ['varnu-ios-native']],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', []],
  ])('%s', (agent, classes) => {
    expect(platformClasses(agent)).toEqual(classes);
  });
});

describe('syncViewportSize', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    document.documentElement.style.cssText = '';
  });

  it('writes whole pixels and never a zero size', () => {
    vi.stubGlobal('visualViewport', { width: 800.7, height: 600.2, addEventListener() {} });
    syncViewportSize();
    const style = document.documentElement.style;
    expect(style.getPropertyValue('--varnu-visual-viewport-width')).toBe('800px');
    expect(style.getPropertyValue('--varnu-visual-viewport-height')).toBe('600px');
    vi.stubGlobal('visualViewport', { width: 0, height: 0, addEventListener() {} });
    vi.stubGlobal('innerWidth', 0);
    vi.stubGlobal('innerHeight', 0);
    syncViewportSize();
    expect(style.getPropertyValue('--varnu-visual-viewport-width')).toBe('800px');
    expect(style.getPropertyValue('--varnu-visual-viewport-height')).toBe('600px');
  });
});

describe('AbortControllerShim', () => {
  it('dispatches once: onabort first, then listeners; removed and foreign listeners are not called', () => {
    const controller = new AbortControllerShim();
    const order: string[] = [];
    const removed = vi.fn();
    const objectListener = { handleEvent: () => order.push('object') };
    controller.signal.onabort = () => order.push('onabort');
    controller.signal.addEventListener('abort', () => order.push('fn'));
    controller.signal.addEventListener('abort', objectListener);
    controller.signal.addEventListener('abort', removed);
    controller.signal.removeEventListener('abort', removed);
    controller.signal.addEventListener('other', removed);
    expect(controller.signal.dispatchEvent(new Event('other'))).toBe(true);
    controller.abort();
    controller.abort();
    expect(controller.signal.aborted).toBe(true);
    expect(order).toEqual(['onabort', 'fn', 'object']);
    expect(removed).not.toHaveBeenCalled();
  });
});

describe('startsDark', () => {
  afterEach(() => vi.unstubAllGlobals());
  it.each([
    ['dark', false, true],
    ['light', true, false],
    ['sepia', true, false],
    [null, true, true],
    ['', true, true],
    [null, false, false],
  ])('stored %j with system dark %s gives %s', (stored, systemDark, dark) => {
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: systemDark && query === '(prefers-color-scheme: dark)',
    }));
    expect(startsDark(stored)).toBe(dark);
  });
});

describe('scroll polyfills', () => {
  const proto = Element.prototype as unknown as Record<string, unknown>;
  const saved = { scrollTo: proto.scrollTo, scrollBy: proto.scrollBy };
  afterEach(() => {
    proto.scrollTo = saved.scrollTo;
    proto.scrollBy = saved.scrollBy;
  });

  it('adds scrollTo and scrollBy taking an object or two numbers, only where missing', () => {
    delete proto.scrollTo;
    delete proto.scrollBy;
    installScrollPolyfills();
    const el = document.createElement('div') as HTMLDivElement;
    el.scrollTo({ left: 5, top: 7 });
    expect([el.scrollLeft, el.scrollTop]).toEqual([5, 7]);
    el.scrollBy({ top: 3 });
    expect([el.scrollLeft, el.scrollTop]).toEqual([5, 10]);
    el.scrollBy(2, 1);
    expect([el.scrollLeft, el.scrollTop]).toEqual([7, 11]);
    el.scrollTo(1, 2);
    expect([el.scrollLeft, el.scrollTop]).toEqual([1, 2]);

    const own = () => undefined;
    proto.scrollTo = own;
    installScrollPolyfills();
    expect(proto.scrollTo).toBe(own);
  });
});
