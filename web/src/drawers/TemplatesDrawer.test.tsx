import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import type { Template } from '../api';
import { useAppStore } from '../store';
import { TemplatesDrawer } from './TemplatesDrawer';
import { answer, catchToasts, deferred, renderDrawer, resetDrawerStore, testBase } from '../testing';

const template = (id: string, patch: Partial<Template> = {}): Template => ({
  id,
  title: id,
  category: 'Reporting',
  description: `About ${id}`,
  estimatedCostUsd: 0,
  estimatedDurationS: 90,
  usedCount: 1234,
  ...patch,
});

const catalogue = [
  template('weekly', { title: 'Weekly report · 每周报告' }),
  template('strike', { category: 'Collaboration', estimatedDurationS: 120, usedCount: 0 }),
  template('approve', { category: 'Approval', estimatedDurationS: 30, usedCount: 0 }),
];

const titles = () =>
  screen.queryAllByTestId('native-template-item').map((row) => row.querySelector('.font-bold')?.textContent);

describe('TemplatesDrawer', () => {
  beforeEach(() => resetDrawerStore({ openDrawer: 'templates', currentProjectId: 'proj-1' }));
  afterEach(() => vi.restoreAllMocks());

  it('reads nothing while closed', () => {
    resetDrawerStore({ openDrawer: null });
    const list = answer('listTemplates', catalogue);
    renderDrawer(<TemplatesDrawer />);
    expect(list).not.toHaveBeenCalled();
    expect(screen.queryByTestId('native-templates-drawer')).toBeNull();
  });

  it('shows the catalogue with chips, meta lines and a search that keeps chip and text over a reopen', async () => {
    answer('listTemplates', catalogue);
    renderDrawer(<TemplatesDrawer />);
    await waitFor(() => expect(titles()).toEqual(['Weekly report', 'strike', 'approve']));
    const chips = screen.getAllByTestId('native-template-category');
    expect(chips.map((c) => c.textContent)).toEqual(['All', 'Reporting', 'Collaboration', 'Approval']);
    expect(chips[0]!.getAttribute('aria-pressed')).toBe('true');
    const meta = screen.getAllByTestId('native-template-item').map((row) => row.lastElementChild?.textContent);
    expect(meta).toEqual([
      `~2 min · ${new Intl.NumberFormat().format(1234)} runs`,
      '~2 min · 0 runs',
      '~1 min · 0 runs',
    ]);

    fireEvent.click(chips[2]!);
    expect(titles()).toEqual(['strike']);
    fireEvent.change(screen.getByTestId('native-template-search'), { target: { value: 'nothing' } });
    expect(screen.getByText('No matching templates.')).toBeTruthy();

    useAppStore.getState().setOpenDrawer(null);
    await waitFor(() => expect(screen.queryByTestId('native-templates-drawer')).toBeNull());
    useAppStore.getState().setOpenDrawer('templates');
    await waitFor(() => expect(screen.getByTestId('native-template-search')).toBeTruthy());
    expect((screen.getByTestId('native-template-search') as HTMLInputElement).value).toBe('nothing');
    expect(screen.getAllByTestId('native-template-category')[2]!.getAttribute('aria-pressed')).toBe('true');
  });

  it('shows Chinese parts and matches on them in Chinese', async () => {
    resetDrawerStore({ openDrawer: 'templates', locale: 'zh' });
    answer('listTemplates', catalogue);
    renderDrawer(<TemplatesDrawer />);
    await waitFor(() => expect(titles()[0]).toBe('每周报告'));
    fireEvent.change(screen.getByTestId('native-template-search'), { target: { value: '每周' } });
    expect(titles()).toEqual(['每周报告']);
    expect(screen.getAllByTestId('native-template-category')[0]!.textContent).toBe('全部');
  });

  it('shows the failure notice and the empty notice', async () => {
    answer('listTemplates', new Error('boom'));
    const { unmount } = renderDrawer(<TemplatesDrawer />);
    await waitFor(() => expect(screen.getByText('Templates request failed.').getAttribute('role')).toBe('alert'));
    expect(screen.getByTestId('native-template-search')).toBeTruthy();
    unmount();
    vi.restoreAllMocks();
    answer('listTemplates', []);
    renderDrawer(<TemplatesDrawer />);
    await waitFor(() => expect(screen.getByText('No matching templates.')).toBeTruthy());
    expect(screen.getAllByTestId('native-template-category').map((c) => c.textContent)).toEqual(['All']);
  });

  it('starts a template: busy buttons, the new chat current, the drawer closed, the chats shown', async () => {
    answer('listTemplates', catalogue);
    const held = deferred<{ sessionId: string; projectId: string }>();
    const use = answer('useTemplate', null).mockImplementation(() => held.promise as never);
    const toasts = catchToasts();
    const { client } = renderDrawer(<TemplatesDrawer />);
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    await waitFor(() => expect(screen.getAllByTestId('native-template-use')).toHaveLength(3));
    fireEvent.click(screen.getAllByTestId('native-template-use')[0]!);
    await waitFor(() =>
      expect(
        screen.getAllByTestId('native-template-use').map((b) => [b.textContent, (b as HTMLButtonElement).disabled]),
      ).toEqual([
        ['Starting', true],
        ['Starting', true],
        ['Starting', true],
      ]),
    );
    fireEvent.click(screen.getAllByTestId('native-template-use')[1]!);
    expect(use).toHaveBeenCalledTimes(1);
    expect(use).toHaveBeenCalledWith(testBase, 'weekly', { projectId: 'proj-1', title: 'Weekly report' });
    held.resolve({ sessionId: 'ses-new', projectId: '' });
    await waitFor(() => expect(useAppStore.getState().openDrawer).toBeNull());
    const state = useAppStore.getState();
    expect([state.currentProjectId, state.currentSessionId, state.currentMemberId]).toEqual([
      'proj-1',
      'ses-new',
      null,
    ]);
    // The router applies the navigation in a transition, after the drawer closed.
    await waitFor(() => expect(screen.getByTestId('location').textContent).toBe('/chats'));
    expect(toasts).toEqual([{ tone: 'success', text: 'Started Weekly report' }]);
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([
      ['workspace-home'],
      ['session-detail', testBase, 'ses-new'],
      ['session-tasks', testBase, 'ses-new'],
    ]);
  });

  it('keeps the drawer open with an error toast when the start fails', async () => {
    answer('listTemplates', catalogue);
    answer('useTemplate', new Error('PROJECT_REQUIRED_FOR_TEMPLATE'));
    const toasts = catchToasts();
    renderDrawer(<TemplatesDrawer />);
    await waitFor(() => expect(screen.getAllByTestId('native-template-use')).toHaveLength(3));
    fireEvent.click(screen.getAllByTestId('native-template-use')[2]!);
    await waitFor(() =>
      expect(toasts).toEqual([{ tone: 'error', text: 'Template start failed: Error: PROJECT_REQUIRED_FOR_TEMPLATE' }]),
    );
    expect(useAppStore.getState().openDrawer).toBe('templates');
    expect(screen.getAllByTestId('native-template-use')[0]!.textContent).toBe('Use');
  });
});
