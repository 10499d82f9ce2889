import { beforeEach, describe, expect, it, vi } from 'vitest';
import { announceEvent, registerToast, useAppStore } from '../store';
import { endAccountScope } from '../api';
import { deferred, makeQueryClient, resetStore, testBase as base } from '../testing';
import {
  addLinkOrText,
  captureScreenshotToTray,
  handleNativeDrop,
  resolveUploadProject,
  uploadChosenFiles,
} from './dropFlows';
import { dropKindIcon, formatFileSize } from './format';
import { makeDropDoubles } from './testing';

const doubles = vi.hoisted(() => ({ current: null as null | ReturnType<typeof import('./testing').makeDropDoubles> }));
vi.mock('./service', async () => {
  const { makeDropDoubles: make } = await import('./testing');
  const real = await vi.importActual<typeof import('../native')>('../native');
  doubles.current = make();
  const { api, native } = doubles.current;
  return {
    backendApi: api,
    uploadDrop: native.uploadDrop,
    captureScreenshot: native.captureScreenshot,
    listenNativeFileDrop: native.listenNativeFileDrop,
    makeId: real.makeId,
    toDropItem: real.toDropItem,
  };
});

const toasts = { info: vi.fn(), success: vi.fn(), warn: vi.fn(), error: vi.fn() };
let announced: string[] = [];
window.addEventListener(announceEvent, (event) =>
  announced.push((event as CustomEvent<{ message: string }>).detail.message),
);

function d() {
  return doubles.current as ReturnType<typeof makeDropDoubles>;
}

beforeEach(() => {
  resetStore({ backendUrl: base, currentProjectId: 'p1', currentSessionId: 's1' });
  d().native.reset();
  registerToast(toasts);
  Object.values(toasts).forEach((fn) => fn.mockReset());
  announced = [];
});

const file = (name: string, type = 'text/plain', size = 3) => new File(['x'.repeat(size)], name, { type });
const items = () => useAppStore.getState().items;

describe('formatFileSize and icons', () => {
  it.each([
    [undefined, ''],
    [0, '0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [1048575, '1024.0 KB'],
    [5242880, '5.0 MB'],
  ])('%s bytes -> "%s"', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
  it.each([
    ['file', '📄'],
    ['image', '🖼'],
    ['url', '🔗'],
    ['text', '✎'],
    ['voice', '🎙'],
    ['screenshot', '📸'],
    ['other', '·'],
  ])('%s -> %s', (kind, icon) => {
    expect(dropKindIcon(kind)).toBe(icon);
  });
});

describe('resolveUploadProject', () => {
  it.each([
    { label: 'the current project', state: { currentProjectId: 'p1' }, home: null, expected: 'p1' },
    {
      label: "the current chat's project",
      state: { currentProjectId: null, currentSessionId: 's2' },
      home: { projects: [{ id: 'pa' }], sessions: [{ id: 's2', projectId: 'pb' }] },
      expected: 'pb',
    },
    {
      label: 'the first project',
      state: { currentProjectId: null, currentSessionId: 'gone' },
      home: { projects: [{ id: 'pa' }, { id: 'pc' }], sessions: [] },
      expected: 'pa',
    },
  ])('$label', async ({ state, home, expected }) => {
    resetStore({ backendUrl: base, ...state });
    if (home) d().api.workspaceHome.mockResolvedValue(home);
    await expect(resolveUploadProject()).resolves.toBe(expected);
    if (!home) expect(d().api.workspaceHome).not.toHaveBeenCalled();
  });
});

describe('uploadChosenFiles', () => {
  it('adds each file uploading, uploads them at once, then marks them uploaded and refreshes outputs', async () => {
    const client = makeQueryClient();
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    const first = deferred<{ fileId: string }>();
    const second = deferred<{ fileId: string }>();
    d().api.uploadArtifactFile.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const run = uploadChosenFiles([file('a.txt'), file('b.png', 'image/png', 1536)], client);
    expect(announced).toEqual(['Uploading 2 attachments']);
    expect(items().map((i) => [i.name, i.kind, i.status, i.mime, i.size, i.sessionId])).toEqual([
      ['b.png', 'image', 'uploading', 'image/png', 1536, 's1'],
      ['a.txt', 'file', 'uploading', 'text/plain', 3, 's1'],
    ]);
    await vi.waitFor(() => expect(d().api.uploadArtifactFile).toHaveBeenCalledTimes(2));
    expect(d().api.uploadArtifactFile.mock.calls.map((c) => [c[0], (c[1] as File).name, c[2]])).toEqual([
      [base, 'a.txt', { projectId: 'p1', sessionId: 's1' }],
      [base, 'b.png', { projectId: 'p1', sessionId: 's1' }],
    ]);
    second.resolve({ fileId: 'f-b' });
    first.resolve({ fileId: 'f-a' });
    await run;
    expect(items().map((i) => [i.name, i.status, i.serverId])).toEqual([
      ['b.png', 'uploaded', 'f-b'],
      ['a.txt', 'uploaded', 'f-a'],
    ]);
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ['native-artifacts'] });
    expect(announced).toEqual(['Uploading 2 attachments', 'Added 2 attachments']);
    expect(toasts.success).not.toHaveBeenCalled();
  });

  it('one file: singular texts; an empty list does nothing', async () => {
    d().api.uploadArtifactFile.mockResolvedValue({ fileId: 'f1' });
    await uploadChosenFiles([], makeQueryClient());
    expect(announced).toEqual([]);
    await uploadChosenFiles([file('one.txt')], makeQueryClient());
    expect(announced).toEqual(['Uploading 1 attachment', 'Added 1 attachment']);
  });

  it('with no project anywhere every item fails with PROJECT_REQUIRED_FOR_UPLOAD and nothing is sent', async () => {
    resetStore({ backendUrl: base, currentProjectId: null, currentSessionId: null });
    d().api.workspaceHome.mockResolvedValue({ projects: [], sessions: [] });
    const client = makeQueryClient();
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    await uploadChosenFiles([file('a'), file('b')], client);
    expect(items().map((i) => [i.status, i.error])).toEqual([
      ['failed', 'PROJECT_REQUIRED_FOR_UPLOAD'],
      ['failed', 'PROJECT_REQUIRED_FOR_UPLOAD'],
    ]);
    expect(items().every((i) => i.sessionId === undefined)).toBe(true);
    expect(d().api.uploadArtifactFile).not.toHaveBeenCalled();
    expect(invalidate).not.toHaveBeenCalled();
    expect(announced.at(-1)).toBe('Attachment upload failed');
    expect(toasts.error).not.toHaveBeenCalled();
  });

  it('one failure fails the whole batch; an upload finishing later turns its own item back', async () => {
    const late = deferred<{ fileId: string }>();
    d()
      .api.uploadArtifactFile.mockResolvedValueOnce({ fileId: 'f1' })
      .mockRejectedValueOnce(new Error('UPLOAD_FAILED_413'))
      .mockReturnValueOnce(late.promise);
    await uploadChosenFiles([file('1'), file('2'), file('3')], makeQueryClient());
    const byName = () => Object.fromEntries(items().map((i) => [i.name, i.status]));
    expect(byName()).toEqual({ '1': 'failed', '2': 'failed', '3': 'failed' });
    expect(items().every((i) => i.error === 'UPLOAD_FAILED_413')).toBe(true);
    late.resolve({ fileId: 'f3' });
    await vi.waitFor(() => expect(byName()['3']).toBe('uploaded'));
    expect(byName()).toEqual({ '1': 'failed', '2': 'failed', '3': 'uploaded' });
  });

  it('a failure that is not an error object reads "upload failed"', async () => {
    d().api.uploadArtifactFile.mockRejectedValue('nope');
    await uploadChosenFiles([file('x')], makeQueryClient());
    expect(items()[0]).toMatchObject({ status: 'failed', error: 'upload failed' });
  });
});

describe('addLinkOrText', () => {
  it.each([
    { text: 'https://docs.example.org/a/b?c=1', kind: 'url', name: 'docs.example.org' },
    { text: '  HTTP://Example.com/x  ', kind: 'url', name: 'example.com' },
    { text: 'hello', kind: 'text', name: 'hello' },
    { text: 'y'.repeat(100), kind: 'text', name: 'y'.repeat(80) },
  ])('"$text" -> $kind item', ({ text, kind, name }) => {
    expect(addLinkOrText(text)).toBe(true);
    expect(items()[0]).toMatchObject({ kind, name, status: 'uploaded', sessionId: 's1' });
    expect(items()[0].serverId).toBeUndefined();
    expect(announced).toEqual(['Added to dropped items']);
  });

  it('a scheme without a readable address adds nothing', () => {
    expect(addLinkOrText('https://')).toBe(false);
    expect(items()).toEqual([]);
    expect(announced).toEqual([]);
  });
});

describe('captureScreenshotToTray', () => {
  it.each([
    {
      failure: 'screenshot capture is only available on macOS in this build',
      tone: 'error',
      text: 'Screenshot failed: screenshot capture is only available on macOS in this build',
    },
    {
      failure: new Error('Screenshot capture requires the desktop app'),
      tone: 'error',
      text: 'Screenshot failed: Screenshot capture requires the desktop app',
    },
    { failure: 'User CANCELLED', tone: 'info', text: 'Screenshot cancelled' },
  ])('a refusal ($text) is reported as a toast and adds nothing', async ({ failure, tone, text }) => {
    d().native.captureScreenshot.mockRejectedValue(failure);
    await captureScreenshotToTray(makeQueryClient());
    expect(announced).toEqual(['Select a screenshot region']);
    expect(toasts[tone as 'error' | 'info']).toHaveBeenCalledWith(text);
    expect(toasts.success).not.toHaveBeenCalled();
    expect(items()).toEqual([]);
  });

  it('a result without a path fails with SCREENSHOT_PATH_MISSING', async () => {
    d().native.captureScreenshot.mockResolvedValue({ local_path: '' });
    await captureScreenshotToTray(makeQueryClient());
    expect(toasts.error).toHaveBeenCalledWith('Screenshot failed: SCREENSHOT_PATH_MISSING');
  });

  it('a capture is added, uploaded through upload_drop and marked uploaded', async () => {
    d().native.captureScreenshot.mockResolvedValue({ local_path: '/tmp/shot.png', size: 10 });
    d().native.uploadDrop.mockResolvedValue([
      { kind: 'image', name: 'shot.png', mime: 'image/png', size: 10, server_id: 'srv1', local_path: '/tmp/shot.png' },
    ]);
    await captureScreenshotToTray(makeQueryClient());
    expect(d().native.uploadDrop).toHaveBeenCalledWith(['/tmp/shot.png'], base, 's1', 'p1');
    expect(items()).toHaveLength(1);
    expect(items()[0]).toMatchObject({
      kind: 'screenshot',
      name: 'screenshot.png',
      mime: 'image/png',
      status: 'uploaded',
      serverId: 'srv1',
      localPath: '/tmp/shot.png',
    });
    expect(announced.at(-1)).toBe('Screenshot added');
  });

  it('a capture whose upload fails is marked failed, not left uploading', async () => {
    d().native.captureScreenshot.mockResolvedValue({ local_path: '/tmp/shot.png', name: 'region.png' });
    d().native.uploadDrop.mockRejectedValue('upload failed: 502');
    await captureScreenshotToTray(makeQueryClient());
    expect(items()).toHaveLength(1);
    expect(items()[0]).toMatchObject({ name: 'region.png', status: 'failed', error: 'upload failed: 502' });
    expect(toasts.error).toHaveBeenCalledWith('Screenshot failed: upload failed: 502');
  });
});

describe('handleNativeDrop', () => {
  const context = { backendUrl: base, sessionId: 's1', projectId: 'p1' };
  const uploaded = (name: string, mime = 'text/plain') => ({
    kind: 'file',
    name,
    mime,
    size: 4,
    server_id: `srv-${name}`,
    local_path: `/home/u/${name}`,
  });

  it('uploads all paths in one call and lists the files newest first, all uploaded', async () => {
    d().native.uploadDrop.mockResolvedValue([uploaded('a'), uploaded('b', 'image/png'), uploaded('c')]);
    const client = makeQueryClient();
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    await handleNativeDrop(['/home/u/a', '/home/u/b', '/home/u/c'], context, client);
    expect(d().native.uploadDrop).toHaveBeenCalledTimes(1);
    expect(d().native.uploadDrop).toHaveBeenCalledWith(['/home/u/a', '/home/u/b', '/home/u/c'], base, 's1', 'p1');
    expect(items().map((i) => [i.name, i.kind, i.status, i.serverId, i.sessionId])).toEqual([
      ['c', 'file', 'uploaded', 'srv-c', 's1'],
      ['b', 'image', 'uploaded', 'srv-b', 's1'],
      ['a', 'file', 'uploaded', 'srv-a', 's1'],
    ]);
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ['native-artifacts'] });
  });

  it('a refused upload adds nothing, refreshes nothing and shows nothing', async () => {
    d().native.uploadDrop.mockRejectedValue('invalid args `args` for command `upload_drop`: projectId required');
    const client = makeQueryClient();
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    await handleNativeDrop(['/home/u/a'], { ...context, projectId: null }, client);
    expect(d().native.uploadDrop).toHaveBeenCalledWith(['/home/u/a'], base, 's1', null);
    expect(items()).toEqual([]);
    expect(invalidate).not.toHaveBeenCalled();
    expect(Object.values(toasts).every((fn) => fn.mock.calls.length === 0)).toBe(true);
  });
});

// An upload answered after its account signed out and the next one began: the next account's tray, outputs and
// announcements hear nothing of it.
describe('an upload of an account that signed out', () => {
  const nextItem = { id: 'next', kind: 'file', name: 'mine.txt', uploadedAt: '', status: 'uploaded' } as const;

  it.each<[string, (client: ReturnType<typeof makeQueryClient>) => Promise<void>, () => () => void]>([
    [
      'a native drop',
      (client) => handleNativeDrop(['/home/u/old.txt'], { backendUrl: base, sessionId: 's1', projectId: 'p1' }, client),
      () => {
        const held = deferred<unknown[]>();
        d().native.uploadDrop.mockReturnValue(held.promise);
        return () =>
          held.resolve([{ kind: 'file', name: 'old.txt', size: 1, server_id: 'srv-old', local_path: '/home/u/old' }]);
      },
    ],
    [
      'chosen files',
      (client) => uploadChosenFiles([file('old.txt')], client),
      () => {
        const held = deferred<{ fileId: string }>();
        d().api.uploadArtifactFile.mockReturnValue(held.promise);
        return () => held.resolve({ fileId: 'srv-old' });
      },
    ],
    [
      'chosen files whose upload fails',
      (client) => uploadChosenFiles([file('old.txt')], client),
      () => {
        const held = deferred<{ fileId: string }>();
        d().api.uploadArtifactFile.mockReturnValue(held.promise);
        return () => held.reject(new Error('UPLOAD_FAILED_500'));
      },
    ],
    [
      'a screenshot',
      (client) => captureScreenshotToTray(client),
      () => {
        d().native.captureScreenshot.mockResolvedValue({ local_path: '/tmp/shot.png', name: 'shot.png' });
        const held = deferred<unknown[]>();
        d().native.uploadDrop.mockReturnValue(held.promise);
        return () => held.reject('upload failed: 500');
      },
    ],
  ])('%s changes nothing for the next account', async (_name, start, hold) => {
    const release = hold();
    const client = makeQueryClient();
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    const run = start(client);
    await vi.waitFor(() =>
      expect(d().native.uploadDrop.mock.calls.length + d().api.uploadArtifactFile.mock.calls.length).toBe(1),
    );
    endAccountScope();
    useAppStore.getState().forgetAccount();
    useAppStore.getState().addItem(nextItem);
    announced = [];
    release();
    await run;
    expect(items()).toEqual([nextItem]);
    expect(invalidate).not.toHaveBeenCalled();
    expect(announced).toEqual([]);
    expect(Object.values(toasts).every((fn) => fn.mock.calls.length === 0)).toBe(true);
  });
});
