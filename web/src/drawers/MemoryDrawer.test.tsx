import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { ApiRequestError, backendApi, type MemoryList } from '../api';
import { useAppStore } from '../store';
import { MemoryDrawer } from './MemoryDrawer';
import { catchToasts, deferred, memoryItem, renderDrawer, resetDrawerStore, testBase } from '../testing';

beforeEach(() => {
  vi.restoreAllMocks();
  resetDrawerStore({ openDrawer: 'memory', currentProjectId: 'p1', currentSessionId: 's1' });
});
afterEach(() => vi.restoreAllMocks());

function listing(list: MemoryList) {
  return vi.spyOn(backendApi, 'listMemoryItems').mockResolvedValue(list);
}

const tiles = () =>
  ['Total', 'Pinned', 'Private', 'Pending'].map((label) => screen.getByText(label).nextElementSibling?.textContent);

describe('MemoryDrawer', () => {
  it('asks for a chat first when no project is current, and loads nothing', () => {
    resetDrawerStore({ openDrawer: 'memory' });
    const list = listing({ items: [] });
    renderDrawer(<MemoryDrawer />);
    const body = screen.getByTestId('native-memory-drawer');
    expect(body.textContent).toBe('Open a chat first so Varnu can choose the right project memory.');
    expect(screen.queryByTestId('native-memory-add-input')).toBeNull();
    expect(list).not.toHaveBeenCalled();
  });

  it('loads the project memory while closed, with limit 30', async () => {
    resetDrawerStore({ currentProjectId: 'p1' });
    const list = listing({ items: [] });
    renderDrawer(<MemoryDrawer />);
    await waitFor(() => expect(list).toHaveBeenCalledWith(testBase, 'p1', { limit: 30 }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    [
      'the summary',
      { items: [memoryItem('a')], summary: { total: 9, pinned: 2, privateCount: 3, pending: 4 } },
      ['9', '2', '3', '4'],
    ],
    ['the list when there is no summary', { items: [memoryItem('a'), memoryItem('b')] }, ['2', '0', '0', '0']],
  ])('fills the four tiles from %s', async (_name, list, figures) => {
    listing(list as MemoryList);
    renderDrawer(<MemoryDrawer />);
    await screen.findAllByTestId('native-memory-item');
    expect(tiles()).toEqual(figures);
  });

  it('shows loading, failure and empty notices, and keeps the add box on failure', async () => {
    const answer = deferred<MemoryList>();
    vi.spyOn(backendApi, 'listMemoryItems').mockReturnValueOnce(answer.promise);
    const { client } = renderDrawer(<MemoryDrawer />);
    expect(screen.getByText('Loading memory...')).toBeTruthy();
    await act(async () => answer.reject(new Error('down')));
    expect((await screen.findByText('Memory request failed.')).getAttribute('role')).toBe('alert');
    expect(screen.getByTestId('native-memory-add-input')).toBeTruthy();
    listing({ items: [] });
    await act(() => client.invalidateQueries());
    expect(
      await screen.findByText('No project memory yet. Add one above or create memory from an output.'),
    ).toBeTruthy();
  });

  it('renders a row with badges, source and date, at most four tags, and no invalid date', async () => {
    listing({
      items: [
        memoryItem('a', {
          type: 'DECISION',
          visibility: 'PRIVATE',
          pinned: true,
          tags: ['one', 'two', 'three', 'four', 'five'],
          updatedAt: '2026-05-06T10:00:00.000Z',
        }),
        memoryItem('b', { createdAt: 'not a date', tags: [] }),
      ],
    });
    renderDrawer(<MemoryDrawer />);
    const [first, second] = await screen.findAllByTestId('native-memory-item');
    for (const text of ['DECISION', 'PRIVATE', 'PINNED', 'Memory a', 'Summary a', '#one', '#four']) {
      expect(within(first).getByText(text)).toBeTruthy();
    }
    expect(within(first).queryByText('#five')).toBeNull();
    expect(
      within(first).getByText(`MANUAL · ${new Date('2026-05-06T10:00:00.000Z').toLocaleDateString()}`),
    ).toBeTruthy();
    expect(second.textContent).not.toContain('Invalid Date');
    expect(within(second).getByText('MANUAL')).toBeTruthy();
    expect(within(second).queryByText('PINNED')).toBeNull();
  });

  it('keeps Save disabled for blank text and hands over the text as typed', async () => {
    const toasts = catchToasts();
    const list = listing({ items: [] });
    const create = vi.spyOn(backendApi, 'createMemoryItem').mockResolvedValue(memoryItem('new'));
    renderDrawer(<MemoryDrawer />);
    const input = screen.getByTestId('native-memory-add-input') as HTMLTextAreaElement;
    const save = screen.getByTestId('native-memory-add') as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.change(input, { target: { value: '   ' } });
    expect(save.disabled).toBe(true);
    fireEvent.change(input, { target: { value: '  Prefers short replies  ' } });
    expect(save.disabled).toBe(false);
    await waitFor(() => expect(list).toHaveBeenCalledTimes(1));
    fireEvent.click(save);
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Memory saved' }]));
    expect(create).toHaveBeenCalledWith(testBase, 'p1', {
      text: '  Prefers short replies  ',
      memoryType: 'CUSTOM',
      visibility: 'PROJECT',
      sourceSessionId: 's1',
      tags: ['native-client', 'manual'],
      metadata: { source: 'native-memory-drawer' },
    });
    expect(input.value).toBe('');
    expect(list).toHaveBeenCalledTimes(2);
  });

  it('shows Saving while the save runs and keeps text typed meanwhile', async () => {
    listing({ items: [] });
    const pending = deferred<ReturnType<typeof memoryItem>>();
    vi.spyOn(backendApi, 'createMemoryItem').mockReturnValue(pending.promise);
    renderDrawer(<MemoryDrawer />);
    const input = screen.getByTestId('native-memory-add-input') as HTMLTextAreaElement;
    fireEvent.change(input, { target: { value: 'First fact' } });
    fireEvent.click(screen.getByTestId('native-memory-add'));
    const save = screen.getByTestId('native-memory-add') as HTMLButtonElement;
    await waitFor(() => expect(save.textContent).toBe('Saving'));
    expect(save.disabled).toBe(true);
    fireEvent.change(input, { target: { value: 'First fact, and more' } });
    await act(async () => pending.resolve(memoryItem('new')));
    await waitFor(() => expect(save.textContent).toBe('Save to memory'));
    expect(input.value).toBe('First fact, and more');
  });

  it('reports a failed save with the failure text and keeps the text', async () => {
    const toasts = catchToasts();
    listing({ items: [] });
    vi.spyOn(backendApi, 'createMemoryItem').mockRejectedValue(new ApiRequestError(null, 'quota', 500));
    renderDrawer(<MemoryDrawer />);
    const input = screen.getByTestId('native-memory-add-input') as HTMLTextAreaElement;
    fireEvent.change(input, { target: { value: 'Keep me' } });
    fireEvent.click(screen.getByTestId('native-memory-add'));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'error', text: 'Save failed: ApiRequestError: quota' }]));
    expect(input.value).toBe('Keep me');
  });

  it('deletes at once, disabling every Delete while one runs', async () => {
    const toasts = catchToasts();
    const list = listing({ items: [memoryItem('a'), memoryItem('b')] });
    const pending = deferred<unknown>();
    const remove = vi.spyOn(backendApi, 'deleteMemoryItem').mockReturnValue(pending.promise);
    renderDrawer(<MemoryDrawer />);
    const rows = await screen.findAllByTestId('native-memory-item');
    fireEvent.click(within(rows[1]).getByText('Delete'));
    await waitFor(() => expect(remove).toHaveBeenCalledWith(testBase, 'b'));
    await waitFor(() =>
      expect((screen.getAllByText('Delete') as HTMLButtonElement[]).map((b) => b.disabled)).toEqual([true, true]),
    );
    await act(async () => pending.resolve({}));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Memory removed' }]));
    expect(list).toHaveBeenCalledTimes(2);
    expect((screen.getAllByText('Delete')[0] as HTMLButtonElement).disabled).toBe(false);
  });

  it('reports a failed delete', async () => {
    const toasts = catchToasts();
    listing({ items: [memoryItem('a')] });
    vi.spyOn(backendApi, 'deleteMemoryItem').mockRejectedValue(new Error('gone'));
    renderDrawer(<MemoryDrawer />);
    fireEvent.click(await screen.findByText('Delete'));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'error', text: 'Delete failed: Error: gone' }]));
  });

  it('keeps the unsent text over a close and a reopen, and speaks Chinese', async () => {
    listing({ items: [] });
    renderDrawer(<MemoryDrawer />);
    fireEvent.change(screen.getByTestId('native-memory-add-input'), { target: { value: 'draft' } });
    act(() => useAppStore.getState().setOpenDrawer(null));
    act(() => {
      useAppStore.getState().setLocale('zh');
      useAppStore.getState().setOpenDrawer('memory');
    });
    expect((screen.getByTestId('native-memory-add-input') as HTMLTextAreaElement).value).toBe('draft');
    expect(document.getElementById('native-memory-drawer-title')?.textContent).toBe('记忆');
    expect(screen.getByText('AI 小队使用的项目记忆')).toBeTruthy();
    expect(screen.getByTestId('native-memory-add').textContent).toBe('存入记忆');
  });
});
