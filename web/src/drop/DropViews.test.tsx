import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { registerToast, useAppStore, type DropItem } from '../store';
import { makeQueryClient, resetStore, testBase as base } from '../testing';
import { DropTray } from './DropTray';
import { DropZone, dragIdleMs } from './DropZone';
import { ReplyQuoteTile } from '../shared/ReplyQuoteTile';
import { NativeFileDrop } from './useNativeFileDrop';
import type { makeDropDoubles } from './testing';

const doubles = vi.hoisted(() => ({ current: null as null | ReturnType<typeof makeDropDoubles> }));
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
const d = () => doubles.current as ReturnType<typeof makeDropDoubles>;
const items = () => useAppStore.getState().items;

function mount(ui: React.ReactElement) {
  const client = makeQueryClient();
  const view = render(<QueryClientProvider client={client}>{ui}</QueryClientProvider>);
  return { client, ...view };
}

beforeEach(() => {
  resetStore({ backendUrl: base, currentProjectId: 'p1', currentSessionId: 's1' });
  d().native.reset();
  registerToast(toasts);
  Object.values(toasts).forEach((fn) => fn.mockReset());
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function item(id: string, patch: Partial<DropItem> = {}): DropItem {
  return { id, kind: 'file', name: `${id}.txt`, uploadedAt: '2026-12-15T10:00:00.000Z', status: 'uploaded', ...patch };
}

describe('DropTray', () => {
  it('renders nothing while the tray is empty', () => {
    mount(<DropTray />);
    expect(screen.queryByRole('region', { name: 'Dropped items tray' })).toBeNull();
  });

  it('lists each item with its state, removes one and clears all', () => {
    resetStore({
      items: [
        item('a', { status: 'uploading', size: 1536 }),
        item('b', { status: 'failed', size: 0, error: 'UPLOAD_FAILED_500' }),
        item('c', { kind: 'url', name: 'example.org' }),
      ],
    });
    mount(<DropTray />);
    expect(screen.getByRole('region', { name: 'Dropped items tray' }).textContent).toContain('Dropped · 3');
    const chips = screen.getAllByTestId('native-drop-item');
    expect(chips.map((c) => [c.dataset.name, c.dataset.status])).toEqual([
      ['a.txt', 'uploading'],
      ['b.txt', 'failed'],
      ['example.org', 'uploaded'],
    ]);
    expect(screen.getAllByTestId('native-drop-status').map((s) => s.textContent)).toEqual([
      '1.5 KB uploading…',
      '0 B failed',
      '✓',
    ]);
    // The kept error text is not shown.
    expect(screen.queryByText(/UPLOAD_FAILED_500/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Remove b.txt' }));
    expect(items().map((i) => i.id)).toEqual(['a', 'c']);
    fireEvent.click(screen.getByRole('button', { name: 'Clear dropped items' }));
    expect(items()).toEqual([]);
    expect(screen.queryByTestId('native-drop-item')).toBeNull();
  });

  it('Chinese texts', () => {
    resetStore({ locale: 'zh', items: [item('a', { status: 'uploading' })] });
    mount(<DropTray />);
    expect(screen.getByRole('region', { name: '附件暂存盘' }).textContent).toContain('已扔进来 · 1');
    expect(screen.getByTestId('native-drop-status').textContent).toBe('上传中…');
  });
});

describe('DropZone', () => {
  it('a drag over shows the active look, which ends by itself when the drag stops without a drop', () => {
    vi.useFakeTimers();
    mount(<DropZone />);
    const zone = screen.getByRole('region', { name: 'Drop or attach files' });
    fireEvent.dragOver(zone);
    expect(screen.getByRole('heading', { name: 'Drop to attach' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Choose files' })).toBeNull();
    act(() => vi.advanceTimersByTime(dragIdleMs - 50));
    fireEvent.dragOver(zone);
    act(() => vi.advanceTimersByTime(dragIdleMs - 50));
    expect(zone.dataset.active).toBe('true');
    // The runtime took the drop: no more drag-over, no drop, no leave.
    act(() => vi.advanceTimersByTime(100));
    expect(zone.dataset.active).toBe('false');
    expect(screen.getByRole('button', { name: 'Choose files' })).toBeTruthy();
  });

  it('a drop anywhere in the window or the end of the drag leaves the active look', () => {
    mount(<DropZone />);
    const zone = screen.getByRole('region', { name: 'Drop or attach files' });
    for (const end of ['drop', 'dragend']) {
      fireEvent.dragOver(zone);
      expect(zone.dataset.active).toBe('true');
      act(() => {
        window.dispatchEvent(new Event(end));
      });
      expect(zone.dataset.active).toBe('false');
    }
  });

  it('dropped files are uploaded by the page', async () => {
    d().api.uploadArtifactFile.mockResolvedValue({ fileId: 'f1' });
    mount(<DropZone />);
    const zone = screen.getByRole('region', { name: 'Drop or attach files' });
    const dropped = new File(['abc'], 'notes.txt', { type: 'text/plain' });
    fireEvent.dragOver(zone);
    await act(async () => {
      fireEvent.drop(zone, { dataTransfer: { files: [dropped], getData: () => '' } });
    });
    expect(zone.dataset.active).toBe('false');
    expect(d().api.uploadArtifactFile).toHaveBeenCalledWith(base, dropped, { projectId: 'p1', sessionId: 's1' });
    expect(items()[0]).toMatchObject({ name: 'notes.txt', status: 'uploaded', serverId: 'f1' });
  });

  it.each([
    {
      types: { 'text/uri-list': 'https://example.org/page', 'text/plain': 'ignored' },
      kind: 'url',
      name: 'example.org',
    },
    { types: { 'text/plain': 'idea' }, kind: 'text', name: 'idea' },
    {
      types: { 'text/uri-list': '# from a browser\r\nhttps://first.example.org/a\r\nhttps://second.example.org/b' },
      kind: 'url',
      name: 'first.example.org',
    },
  ])('a dropped text becomes a $kind item', ({ types, kind, name }) => {
    mount(<DropZone />);
    const zone = screen.getByRole('region', { name: 'Drop or attach files' });
    fireEvent.drop(zone, {
      dataTransfer: { files: [], getData: (type: string) => (types as Record<string, string>)[type] ?? '' },
    });
    expect(items()).toHaveLength(1);
    expect(items()[0]).toMatchObject({ kind, name });
    expect(d().api.uploadArtifactFile).not.toHaveBeenCalled();
  });

  it('the picker uploads the chosen files', async () => {
    d().api.uploadArtifactFile.mockResolvedValue({ fileId: 'f9' });
    const { container } = mount(<DropZone />);
    const input = container.querySelector('input[type="file"]') as HTMLInputElement;
    expect(input.multiple).toBe(true);
    const click = vi.spyOn(input, 'click');
    fireEvent.click(screen.getByRole('button', { name: 'Choose files' }));
    expect(click).toHaveBeenCalled();
    await act(async () => {
      fireEvent.change(input, { target: { files: [new File(['1'], 'one.csv'), new File(['2'], 'two.csv')] } });
    });
    expect(d().api.uploadArtifactFile).toHaveBeenCalledTimes(2);
    expect(items().map((i) => [i.name, i.status])).toEqual([
      ['two.csv', 'uploaded'],
      ['one.csv', 'uploaded'],
    ]);
  });

  it('the link row: opens focused, Enter adds the trimmed address, Escape cancels', () => {
    mount(<DropZone />);
    const toggle = screen.getAllByRole('button', { name: 'Add URL' })[0];
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-expanded')).toBe('true');
    const field = screen.getByRole('textbox', { name: 'URL to add' }) as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(items()).toEqual([]); // blank value adds nothing
    fireEvent.change(field, { target: { value: '  https://news.example.com/a  ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(items()[0]).toMatchObject({ kind: 'url', name: 'news.example.com' });
    expect(screen.queryByRole('textbox', { name: 'URL to add' })).toBeNull();

    fireEvent.click(toggle);
    fireEvent.change(screen.getByRole('textbox', { name: 'URL to add' }), { target: { value: 'draft' } });
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'URL to add' }), { key: 'Escape' });
    expect(screen.queryByRole('textbox', { name: 'URL to add' })).toBeNull();
    fireEvent.click(toggle);
    expect((screen.getByRole('textbox', { name: 'URL to add' }) as HTMLInputElement).value).toBe('');
    expect(items()).toHaveLength(1);
  });

  it('the screenshot button reports the native refusal', async () => {
    d().native.captureScreenshot.mockRejectedValue('screenshot capture is only available on macOS in this build');
    mount(<DropZone />);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Capture screenshot' }));
    });
    expect(toasts.error).toHaveBeenCalledWith(
      'Screenshot failed: screenshot capture is only available on macOS in this build',
    );
    expect(items()).toEqual([]);
  });
});

describe('ReplyQuoteTile', () => {
  it.each([
    { length: 80, suffix: true },
    { length: 79, suffix: false },
  ])('a quote of $length characters', ({ length, suffix }) => {
    const text = 'q'.repeat(length);
    resetStore({ replyingTo: { id: 'm1', text } });
    mount(<ReplyQuoteTile />);
    const tile = screen.getByTestId('native-quote-tile');
    expect(tile.querySelector('em')?.textContent).toBe(suffix ? `${text}…` : text);
    expect(tile.textContent).toContain('Replying to:');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel reply' }));
    expect(useAppStore.getState().replyingTo).toBeNull();
    expect(screen.queryByTestId('native-quote-tile')).toBeNull();
  });

  it('renders nothing without a reply target', () => {
    mount(<ReplyQuoteTile />);
    expect(screen.queryByTestId('native-quote-tile')).toBeNull();
  });
});

describe('native file drop subscription', () => {
  const result = (name: string) => ({
    kind: 'file',
    name,
    mime: null,
    size: 1,
    server_id: `srv-${name}`,
    local_path: `/d/${name}`,
  });

  it('uploads each native drop once, even with the double mount of strict mode', async () => {
    d().native.uploadDrop.mockImplementation(async (paths: string[]) => paths.map((p) => result(p.slice(3))));
    const view = mount(
      <StrictMode>
        <NativeFileDrop />
      </StrictMode>,
    );
    await act(async () => {});
    expect(d().native.listenerCount()).toBe(1);
    await act(async () => {
      d().native.drop(['/d/a', '/d/b', '/d/c']);
    });
    expect(d().native.uploadDrop).toHaveBeenCalledTimes(1);
    expect(d().native.uploadDrop).toHaveBeenCalledWith(['/d/a', '/d/b', '/d/c'], base, 's1', 'p1');
    expect(items().map((i) => [i.name, i.status, i.sessionId])).toEqual([
      ['c', 'uploaded', 's1'],
      ['b', 'uploaded', 's1'],
      ['a', 'uploaded', 's1'],
    ]);
    view.unmount();
    expect(d().native.listenerCount()).toBe(0);
    d().native.drop(['/d/late']);
    expect(d().native.uploadDrop).toHaveBeenCalledTimes(1);
  });

  it('subscribes anew when the chat changes; the handler keeps the values of its time', async () => {
    d().native.uploadDrop.mockResolvedValue([]);
    mount(<NativeFileDrop />);
    await act(async () => {});
    act(() => useAppStore.getState().setCurrent({ sessionId: 's2', projectId: 'p2' }));
    await act(async () => {});
    expect(d().native.listenNativeFileDrop).toHaveBeenCalledTimes(2);
    expect(d().native.unsubscribes[0]).toHaveBeenCalledTimes(1);
    expect(d().native.listenerCount()).toBe(1);
    await act(async () => {
      d().native.drop(['/d/x']);
    });
    expect(d().native.uploadDrop).toHaveBeenCalledTimes(1);
    expect(d().native.uploadDrop).toHaveBeenCalledWith(['/d/x'], base, 's2', 'p2');
  });

  it('a subscription still being set up at unmount is released once it is set up', async () => {
    let finish: (stop: () => void) => void = () => {};
    d().native.listenNativeFileDrop.mockImplementationOnce(
      () => new Promise<() => void>((resolve) => (finish = resolve)),
    );
    const view = mount(<NativeFileDrop />);
    view.unmount();
    const stop = vi.fn();
    await act(async () => finish(stop));
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it('a drop without a current project adds nothing', async () => {
    resetStore({ backendUrl: base, currentProjectId: null, currentSessionId: 's1' });
    d().native.uploadDrop.mockRejectedValue('projectId is required');
    mount(<NativeFileDrop />);
    await act(async () => {});
    await act(async () => {
      d().native.drop(['/d/a']);
    });
    expect(d().native.uploadDrop).toHaveBeenCalledWith(['/d/a'], base, 's1', null);
    expect(items()).toEqual([]);
  });
});
