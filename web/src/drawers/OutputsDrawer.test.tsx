import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { backendApi, type Artifact, type MemoryItem } from '../api';
import { openUrl } from '../native';
import { composePrefillEvent, composePrefillKey } from '../shared/composePrefill';
import { OutputsDrawer } from './OutputsDrawer';
import { artifact, catchToasts, deferred, memoryItem, renderDrawer, resetDrawerStore, testBase } from '../testing';

vi.mock('../native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../native')>()),
  openUrl: vi.fn(() => Promise.resolve()),
}));

beforeEach(() => {
  vi.restoreAllMocks();
  vi.mocked(openUrl).mockClear();
  window.localStorage.clear();
  resetDrawerStore({ openDrawer: 'artifacts', currentProjectId: 'p1', currentSessionId: 's1' });
});
afterEach(() => vi.restoreAllMocks());

function listing(artifacts: Artifact[]) {
  return vi.spyOn(backendApi, 'listArtifacts').mockResolvedValue(artifacts);
}

describe('OutputsDrawer', () => {
  it.each([
    ['a session', { currentSessionId: 's1', currentProjectId: 'p1' }, { limit: 30, sessionId: 's1' }],
    ['only a project', { currentSessionId: null, currentProjectId: 'p1' }, { limit: 30, projectId: 'p1' }],
  ])('lists by %s', async (_name, selection, query) => {
    resetDrawerStore({ openDrawer: 'artifacts', ...selection });
    const list = listing([artifact('a')]);
    renderDrawer(<OutputsDrawer />);
    await screen.findByTestId('native-artifact-item');
    expect(list).toHaveBeenCalledWith(testBase, query);
  });

  it('with neither chat nor project shows the open-a-chat notice over the empty notice', () => {
    resetDrawerStore({ openDrawer: 'artifacts' });
    const list = listing([]);
    renderDrawer(<OutputsDrawer />);
    expect(screen.getByTestId('native-artifacts-drawer').textContent).toBe(
      'Open a chat first so Varnu can load outputs.' + 'No outputs yet. Send a task or upload a file to create one.',
    );
    expect(list).not.toHaveBeenCalled();
  });

  it('shows loading and failure notices', async () => {
    const answer = deferred<Artifact[]>();
    vi.spyOn(backendApi, 'listArtifacts').mockReturnValue(answer.promise);
    renderDrawer(<OutputsDrawer />);
    expect(screen.getByText('Loading outputs...')).toBeTruthy();
    await act(async () => answer.reject(new Error('down')));
    expect((await screen.findByText('Outputs request failed.')).getAttribute('role')).toBe('alert');
  });

  it('renders the type tile, details line and summary, leaving out a bad date', async () => {
    listing([
      artifact('a', {
        type: 'markdown',
        contentKind: 'report',
        analysisStatus: 'DONE',
        parserName: 'md',
        analysisSummary: 'Sum',
        analysisPreview: 'Prev',
      }),
      artifact('b', { type: 'x', createdAt: 'garbage', analysisPreview: 'Only preview' }),
    ]);
    renderDrawer(<OutputsDrawer />);
    const [first, second] = await screen.findAllByTestId('native-artifact-item');
    const day = new Date('2026-03-04T10:00:00.000Z').toLocaleDateString();
    expect(within(first).getByText('MA')).toBeTruthy();
    expect(within(first).getByText(`report · DONE · md · ${day}`)).toBeTruthy();
    expect(within(first).getByText('Sum')).toBeTruthy();
    expect(within(first).queryByText('Prev')).toBeNull();
    expect(within(second).getByText('X')).toBeTruthy();
    expect(within(second).getByText('x')).toBeTruthy();
    expect(within(second).getByText('Only preview')).toBeTruthy();
    expect(second.textContent).not.toContain('Invalid Date');
  });

  it('Continue stores and announces the prefill and keeps the drawer open', async () => {
    const toasts = catchToasts();
    listing([artifact('a', { title: 'Brief', analysisSummary: 'Three risks' })]);
    const heard: string[] = [];
    const listener = (event: Event) => heard.push((event as CustomEvent<{ text: string }>).detail.text);
    window.addEventListener(composePrefillEvent, listener);
    renderDrawer(<OutputsDrawer />);
    fireEvent.click(await screen.findByTestId('native-artifact-continue'));
    window.removeEventListener(composePrefillEvent, listener);
    const text = 'Continue from this output: Brief\n\nThree risks';
    expect(heard).toEqual([text]);
    expect(window.localStorage.getItem(composePrefillKey)).toBe(text);
    expect(toasts).toEqual([{ tone: 'success', text: 'Added to composer' }]);
    expect(screen.getByTestId('native-artifacts-drawer-shell')).toBeTruthy();
  });

  it('Continue in Chinese with neither summary nor preview', async () => {
    resetDrawerStore({ openDrawer: 'artifacts', currentProjectId: 'p1', currentSessionId: 's1', locale: 'zh' });
    listing([artifact('a', { title: '合同' })]);
    renderDrawer(<OutputsDrawer />);
    fireEvent.click(await screen.findByTestId('native-artifact-continue'));
    expect(window.localStorage.getItem(composePrefillKey)).toBe('继续处理这个成果：合同\n\n');
    expect(screen.getByTestId('native-artifact-continue').textContent).toBe('Continue');
  });

  it('Save memory stays busy until both lists are refreshed, then reports', async () => {
    const toasts = catchToasts();
    const item = artifact('a');
    const list = listing([item]);
    const save = vi.spyOn(backendApi, 'saveArtifactToMemory').mockResolvedValue(memoryItem('m'));
    const memoryRefresh = deferred<{ items: MemoryItem[] }>();
    const memoryList = vi.spyOn(backendApi, 'listMemoryItems').mockReturnValue(memoryRefresh.promise);
    const { client } = renderDrawer(<OutputsDrawer />);
    // A memory list in the cache (another view's), which the save must refresh.
    client.setQueryData(['native-memory-items', testBase, 'p1'], { items: [] });
    const button = (await screen.findByTestId('native-artifact-save-memory')) as HTMLButtonElement;
    const { QueryObserver } = await import('@tanstack/react-query');
    const observer = new QueryObserver(client, {
      queryKey: ['native-memory-items', testBase, 'p1'],
      queryFn: () => backendApi.listMemoryItems(testBase, 'p1', { limit: 30 }),
    });
    const unsubscribe = observer.subscribe(() => undefined);
    fireEvent.click(button);
    await waitFor(() => expect(save).toHaveBeenCalledWith(testBase, 'p1', item));
    await waitFor(() => expect(memoryList).toHaveBeenCalled());
    expect(button.disabled).toBe(true);
    fireEvent.click(button);
    expect(save).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([]);
    await act(async () => memoryRefresh.resolve({ items: [] }));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Output saved to memory' }]));
    expect(list).toHaveBeenCalledTimes(2);
    expect(button.disabled).toBe(false);
    unsubscribe();
  });

  it('reports a failed save', async () => {
    const toasts = catchToasts();
    listing([artifact('a')]);
    vi.spyOn(backendApi, 'saveArtifactToMemory').mockRejectedValue(new Error('nope'));
    renderDrawer(<OutputsDrawer />);
    fireEvent.click(await screen.findByTestId('native-artifact-save-memory'));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'error', text: 'Save failed: Error: nope' }]));
  });

  it.each([
    ['already in memory', { currentProjectId: 'p1' }, { memoryItemId: 'm1' }, 'In memory'],
    ['no project is current', { currentProjectId: null }, {}, 'Save memory'],
  ])('disables Save memory when %s', async (_name, selection, patch, label) => {
    resetDrawerStore({ openDrawer: 'artifacts', currentSessionId: 's1', ...selection });
    listing([artifact('a', patch)]);
    renderDrawer(<OutputsDrawer />);
    const button = (await screen.findByTestId('native-artifact-save-memory')) as HTMLButtonElement;
    expect(button.textContent).toBe(label);
    expect(button.disabled).toBe(true);
  });

  it('Download hands the address to the opener and swallows its refusal', async () => {
    const toasts = catchToasts();
    const item = artifact('a');
    listing([item]);
    vi.mocked(openUrl).mockRejectedValueOnce(new Error('refused'));
    renderDrawer(<OutputsDrawer />);
    fireEvent.click(await screen.findByTestId('native-artifact-download'));
    expect(openUrl).toHaveBeenCalledWith(item.downloadUrl);
    await Promise.resolve();
    expect(toasts).toEqual([]);
  });
});
