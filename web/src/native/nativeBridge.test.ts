import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeRuntime, removeFakeRuntime, type FakeRuntime } from './testing';
import { testBase } from '../testing';

type Bridge = typeof import('./nativeBridge');

const realAgent = navigator.userAgent;

function setUserAgent(agent: string) {
  Object.defineProperty(window.navigator, 'userAgent', { value: agent, configurable: true });
}

async function loadBridge(): Promise<Bridge> {
  vi.resetModules();
  return import('./nativeBridge');
}

afterEach(() => {
  removeFakeRuntime();
  setUserAgent(realAgent);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('desktop detection', () => {
  const android = (v: string) => `Mozilla/5.0 (Linux; Android 9) AppleWebKit/537.36 (KHTML, like Gecko) ${v} Mobile`;
  it.each([
    ['desktop Linux WebKit', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', true, false],
    ['Android Chrome 60', android('Chrome/60.0.3112.116'), true, true],
    ['Android Chrome 61', android('Chrome/61.0.3163.98'), true, false],
    ['Android Version/60', android('Version/60.0'), true, true],
    ['android lower case without any version', 'mozilla/5.0 (linux; android 9)', true, true],
    ['Android CHROME/99 in capitals', android('CHROME/99.0'), true, false],
  ])('%s', async (_name, agent, runtime, legacy) => {
    setUserAgent(agent);
    if (runtime) installFakeRuntime();
    const bridge = await loadBridge();
    expect(bridge.isLegacyAndroid()).toBe(legacy);
    expect(bridge.isDesktopApp()).toBe(runtime && !legacy);
  });

  it('is false without the runtime object, and the presence is fixed when the module loads', async () => {
    const bridge = await loadBridge();
    expect(bridge.isDesktopApp()).toBe(false);
    installFakeRuntime();
    expect(bridge.isDesktopApp()).toBe(false);
  });
});

describe('outside the desktop program', () => {
  let bridge: Bridge;
  beforeEach(async () => {
    bridge = await loadBridge();
  });

  it('invokeNative and captureScreenshot fail with error objects', async () => {
    await expect(bridge.invokeNative('ping_backend')).rejects.toThrow(/^\[shim\] ping_backend /);
    await expect(bridge.captureScreenshot()).rejects.toThrow('Screenshot capture requires the desktop app');
  });

  it('uploadDrop makes fake items with one shared server id and no request', async () => {
    const fetchSpy = vi.fn();
    vi.stubGlobal('fetch', fetchSpy);
    vi.spyOn(Date, 'now').mockReturnValue(1700000000123);
    const items = await bridge.uploadDrop(['/tmp/a b.txt', 'plain'], 'http://127.0.0.1:8080', null, 'p1');
    expect(items).toEqual([
      {
        kind: 'file',
        name: 'a b.txt',
        mime: 'application/octet-stream',
        size: 0,
        server_id: 'local_1700000000123',
        local_path: '/tmp/a b.txt',
      },
      {
        kind: 'file',
        name: 'plain',
        mime: 'application/octet-stream',
        size: 0,
        server_id: 'local_1700000000123',
        local_path: 'plain',
      },
    ]);
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('listenNativeFileDrop returns a harmless unsubscribe', async () => {
    const callback = vi.fn();
    const stop = await bridge.listenNativeFileDrop(callback);
    expect(() => stop()).not.toThrow();
    expect(callback).not.toHaveBeenCalled();
  });

  it('setWindowTitle sets only the document title', async () => {
    await bridge.setWindowTitle('Varnu · Team');
    expect(document.title).toBe('Varnu · Team');
  });

  it.each([
    ['https://example.test/a', true],
    ['http://x1', true],
    ['mailto:someone@example.test', true],
    ['tel:123', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['HTTPS://example.test', false],
    ['https://a', false],
    ['data:text/html,hi', false],
    ['//example.test', false],
  ])('openUrl(%s) opens with noopener only when allowed: %s', async (url, allowed) => {
    const open = vi.fn(() => null);
    vi.stubGlobal('open', open);
    if (allowed) {
      await expect(bridge.openUrl(url)).resolves.toBeUndefined();
      expect(open).toHaveBeenCalledWith(url, '_blank', expect.stringContaining('noopener'));
    } else {
      await expect(bridge.openUrl(url)).rejects.toThrow(/refused/);
      expect(open).not.toHaveBeenCalled();
    }
  });

  it.each([
    [200, true],
    [204, true],
    [299, true],
    [300, false],
    [503, false],
  ])('pingBackend over fetch: status %i gives ok %s', async (status, ok) => {
    const fetchSpy = vi.fn(async () => new Response(null, { status }));
    vi.stubGlobal('fetch', fetchSpy);
    const result = await bridge.pingBackend(`${testBase}/base//`);
    expect(fetchSpy).toHaveBeenCalledWith(`${testBase}/base/health`);
    expect(result.ok).toBe(ok);
    expect(result.status).toBe(status);
    expect(Number.isInteger(result.latency_ms)).toBe(true);
  });

  it('pingBackend never rejects and normalises an empty base', async () => {
    const fetchSpy = vi.fn(async () => {
      throw new TypeError('Failed to fetch');
    });
    vi.stubGlobal('fetch', fetchSpy);
    const result = await bridge.pingBackend('');
    expect(result).toEqual({ ok: false, latency_ms: 0, status: 0 });
    expect(Object.keys(result)).toEqual(['ok', 'latency_ms', 'status']);
    expect(fetchSpy).toHaveBeenCalledWith('http://127.0.0.1:8080/health');
  });
});

describe('inside the desktop program', () => {
  let runtime: FakeRuntime;
  let bridge: Bridge;
  beforeEach(async () => {
    runtime = installFakeRuntime();
    bridge = await loadBridge();
  });

  it('invokeNative passes name and arguments and rejects with the plain native text', async () => {
    runtime.handlers.set('read_dropped_file', (args) => ({ echoed: args }));
    await expect(bridge.invokeNative('read_dropped_file', { path: '/x' })).resolves.toEqual({ echoed: { path: '/x' } });
    await bridge.invokeNative('read_dropped_file').catch(() => undefined);
    expect(runtime.calls.at(-1)).toEqual({ cmd: 'read_dropped_file', args: {} });
    runtime.handlers.set('capture_screenshot', () => {
      throw 'screenshot capture is not supported on Linux';
    });
    await expect(bridge.captureScreenshot()).rejects.toBe('screenshot capture is not supported on Linux');
  });

  it('uploadDrop sends the tokens, nulls and a normalised base under `args`', async () => {
    window.localStorage.setItem('varnu_auth_token', 'tok');
    runtime.handlers.set('upload_drop', () => []);
    await bridge.uploadDrop(['/a'], ' http://127.0.0.1:8080/// ', null, 'p1');
    expect(runtime.calls[0]).toEqual({
      cmd: 'upload_drop',
      args: {
        args: {
          paths: ['/a'],
          backendUrl: 'http://127.0.0.1:8080',
          sessionId: null,
          projectId: 'p1',
          authToken: 'tok',
          csrfToken: null,
        },
      },
    });
  });

  it('uploadDrop rejects with the native text unchanged', async () => {
    runtime.handlers.set('upload_drop', () => {
      throw 'PROJECT_REQUIRED_FOR_UPLOAD';
    });
    await expect(bridge.uploadDrop(['/a'], 'http://127.0.0.1:8080', null, null)).rejects.toBe(
      'PROJECT_REQUIRED_FOR_UPLOAD',
    );
  });

  it.each([
    [
      'service answers 503',
      () => ({ ok: false, latency_ms: 4, status: 503 }),
      { ok: false, latency_ms: 4, status: 503 },
    ],
    [
      'service down',
      () => {
        throw 'Could not connect to server';
      },
      { ok: false, latency_ms: 0, status: 0 },
    ],
    ['healthy', () => ({ ok: true, latency_ms: 12, status: 200 }), { ok: true, latency_ms: 12, status: 200 }],
  ])('pingBackend when %s', async (_name, handler, expected) => {
    runtime.handlers.set('ping_backend', handler);
    const result = await bridge.pingBackend('');
    expect(result).toEqual(expected);
    // The record keeps its keys in the order it is listed in, as the native side writes it.
    expect(Object.keys(result)).toEqual(['ok', 'latency_ms', 'status']);
    expect(runtime.calls[0]).toEqual({ cmd: 'ping_backend', args: { url: 'http://127.0.0.1:8080' } });
  });

  it('openUrl goes to the native opener and rejects with its text', async () => {
    runtime.handlers.set('open_url', (args) => {
      if (String(args.url).startsWith('file:')) throw 'refused';
      return null;
    });
    await expect(bridge.openUrl('https://example.test')).resolves.toBeUndefined();
    await expect(bridge.openUrl('file:///etc/passwd')).rejects.toBe('refused');
    expect(runtime.calls.map((c) => c.args.url)).toEqual(['https://example.test', 'file:///etc/passwd']);
  });

  it('setWindowTitle sets the document title, then the window title; a refusal rejects', async () => {
    runtime.handlers.set('plugin:window|set_title', () => null);
    await bridge.setWindowTitle('Varnu · Me');
    expect(document.title).toBe('Varnu · Me');
    expect(runtime.calls[0]).toEqual({ cmd: 'plugin:window|set_title', args: { label: 'main', value: 'Varnu · Me' } });
    runtime.handlers.set('plugin:window|set_title', () => {
      throw 'Command plugin:window|set_title not allowed by ACL';
    });
    await expect(bridge.setWindowTitle('Varnu · Chats')).rejects.toBe(
      'Command plugin:window|set_title not allowed by ACL',
    );
    expect(document.title).toBe('Varnu · Chats');
  });

  it('listenNativeFileDrop calls back on drops only and unsubscribes all four listeners', async () => {
    const callback = vi.fn();
    const stop = await bridge.listenNativeFileDrop(callback);
    const listens = runtime.calls.filter((c) => c.cmd === 'plugin:event|listen');
    expect(listens.map((c) => c.args.event)).toEqual([
      'rt://drag-enter',
      'rt://drag-over',
      'rt://drag-drop',
      'rt://drag-leave',
    ]);
    expect(listens.every((c) => JSON.stringify(c.args.target) === '{"kind":"WebviewWindow","label":"main"}')).toBe(
      true,
    );

    runtime.emitEvent('rt://drag-enter', { paths: ['/a'], position: { x: 1, y: 2 } });
    runtime.emitEvent('rt://drag-over', { position: { x: 3, y: 4 } });
    runtime.emitEvent('rt://drag-leave', null);
    expect(callback).not.toHaveBeenCalled();
    runtime.emitEvent('rt://drag-drop', { paths: ['/a', '/b c', '/d'], position: { x: 0, y: 0 } });
    expect(callback).toHaveBeenCalledTimes(1);
    expect(callback).toHaveBeenCalledWith(['/a', '/b c', '/d']);

    stop();
    expect(runtime.calls.filter((c) => c.cmd === 'plugin:event|unlisten')).toHaveLength(4);
    expect(runtime.callbacks.size).toBe(0);
    runtime.emitEvent('rt://drag-drop', { paths: ['/late'] });
    expect(callback).toHaveBeenCalledTimes(1);
  });
});

describe('makeId and toDropItem', () => {
  let bridge: Bridge;
  beforeEach(async () => {
    bridge = await loadBridge();
  });

  it('makes ids of prefix, base-36 time and up to four random digits', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1700000000000);
    vi.spyOn(Math, 'random').mockReturnValue(0.123456789);
    const time = (1700000000000).toString(36);
    const digits = (0.123456789).toString(36).slice(2, 6);
    expect(bridge.makeId()).toBe(`d_${time}_${digits}`);
    expect(bridge.makeId('it')).toBe(`it_${time}_${digits}`);
  });

  const upload = { kind: 'file', name: 'a.png', mime: 'image/png', size: 7, server_id: 's1', local_path: '/t/a.png' };
  it.each([
    ['image/png', 'a.png', 'image', 'a.png'],
    ['IMAGE/PNG', 'a.png', 'file', 'a.png'],
    [null, 'a.png', 'file', 'a.png'],
    ['text/plain', null, 'file', 'file'],
  ])('mime %s, name %s -> kind %s, name %s', (mime, name, kind, shownName) => {
    const item = bridge.toDropItem({ ...upload, mime, name });
    expect(item).toMatchObject({
      kind,
      name: shownName,
      size: 7,
      serverId: 's1',
      localPath: '/t/a.png',
      status: 'uploaded',
    });
    expect(item.id.startsWith('it_')).toBe(true);
    expect(item.uploadedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(item.sessionId).toBeUndefined();
  });
});
