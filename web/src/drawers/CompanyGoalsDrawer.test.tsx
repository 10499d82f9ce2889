import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { normalizeCompanyProfile } from '../api';
import type { CompanyProfile } from '../api';
import { useAppStore } from '../store';
import { CompanyGoalsDrawer } from './CompanyGoalsDrawer';
import { addGoal, addPriority, newEntryId } from './companyGoals/draft';
import { answer, catchToasts, renderDrawer, resetDrawerStore, testBase } from '../testing';

const stored: CompanyProfile = {
  vision: 'Turn chat into an AI team · 把聊天变成 AI 团队',
  mission: 'Ship weekly',
  values: ['Clarity · 清晰', 'Speed'],
  priorities: [{ id: 'p1', title: 'Launch the bundle · 上线套餐', status: 'now' }],
  goals: [{ id: 'g1', title: 'Grow revenue', metric: '+10%' }],
};

const values = (testId: string) =>
  screen.getAllByTestId(testId).map((el) => (el as HTMLInputElement | HTMLTextAreaElement).value);

describe('company goals draft edits', () => {
  it('gives new entries ids from the time in base 36', () => {
    expect(newEntryId('p', 1_700_000_000_000)).toBe('p' + (1_700_000_000_000).toString(36));
    const draft = addGoal(addPriority(stored, 'New priority', 36), 'New goal', 37);
    expect(draft.priorities[1]).toEqual({ id: 'p10', title: 'New priority', status: 'next' });
    expect(draft.goals[1]).toEqual({ id: 'g11', title: 'New goal' });
    expect(stored.priorities).toHaveLength(1);
  });
});

describe('CompanyGoalsDrawer', () => {
  beforeEach(() => resetDrawerStore({ openDrawer: 'company', currentProjectId: 'proj-1', currentSessionId: 'ses-1' }));
  afterEach(() => vi.restoreAllMocks());

  it('reads nothing while closed and shows the stored profile in the current language', async () => {
    resetDrawerStore({ openDrawer: null, currentProjectId: 'proj-1' });
    const read = answer('companyGoals', stored);
    renderDrawer(<CompanyGoalsDrawer />);
    expect(read).not.toHaveBeenCalled();
    useAppStore.getState().setOpenDrawer('company');
    await waitFor(() => expect(screen.getByTestId('native-company-vision')).toBeTruthy());
    expect(read).toHaveBeenCalledWith(testBase, 'proj-1');
    expect(values('native-company-vision')).toEqual(['Turn chat into an AI team']);
    expect(values('native-company-value')).toEqual(['Clarity', 'Speed']);
    expect(values('native-company-priority-status')).toEqual(['now']);
    expect(values('native-company-goal-metric')).toEqual(['+10%']);
  });

  it('saves the edited draft, shows the normalised answer and refreshes the profile, memory and chat', async () => {
    answer('companyGoals', stored);
    const save = answer('saveCompanyGoals', null).mockImplementation((_base, draft) =>
      Promise.resolve(normalizeCompanyProfile(draft)),
    );
    const toasts = catchToasts();
    const { client } = renderDrawer(<CompanyGoalsDrawer />);
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    await waitFor(() => expect(screen.getByTestId('native-company-vision')).toBeTruthy());

    fireEvent.change(screen.getByTestId('native-company-vision'), { target: { value: '   ' } });
    fireEvent.change(screen.getAllByTestId('native-company-value')[1]!, { target: { value: '' } });
    fireEvent.click(screen.getByTestId('native-company-add-value'));
    fireEvent.click(screen.getByTestId('native-company-add-priority'));
    fireEvent.change(screen.getAllByTestId('native-company-priority-status')[1]!, { target: { value: 'later' } });
    fireEvent.change(screen.getAllByTestId('native-company-priority-title')[0]!, { target: { value: '' } });
    fireEvent.click(screen.getByTestId('native-company-add-goal'));
    fireEvent.change(screen.getAllByTestId('native-company-goal-metric')[1]!, { target: { value: '3 a week' } });
    fireEvent.click(screen.getByTestId('native-company-save'));

    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Company goals saved' }]));
    const [base, sent] = save.mock.calls[0]!;
    expect(base).toBe(testBase);
    expect(sent).toMatchObject({
      projectId: 'proj-1',
      vision: '   ',
      values: ['Clarity · 清晰', '', 'New value'],
      priorities: [
        { id: 'p1', title: '', status: 'now' },
        { title: 'New priority', status: 'later' },
      ],
      goals: [{ id: 'g1' }, { title: 'New goal', metric: '3 a week' }],
    });
    expect(values('native-company-vision')).toEqual(['Turn chat into an AI team']);
    expect(values('native-company-value')).toEqual(['Clarity', 'New value']);
    expect(values('native-company-priority-title')).toEqual(['New priority']);
    expect(values('native-company-priority-status')).toEqual(['later']);
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([
      ['native-company-goals'],
      ['native-memory-items', testBase, 'proj-1'],
      ['session-detail', testBase, 'ses-1'],
    ]);
  });

  it('keeps the edits after a failed save and takes default texts in the current language', async () => {
    resetDrawerStore({ openDrawer: 'company', locale: 'zh', currentProjectId: null });
    answer('companyGoals', stored);
    const save = answer('saveCompanyGoals', new Error('PROJECT_REQUIRED_FOR_COMPANY_PROFILE'));
    const toasts = catchToasts();
    renderDrawer(<CompanyGoalsDrawer />);
    await waitFor(() => expect(screen.getByTestId('native-company-priority-title')).toBeTruthy());
    expect(values('native-company-priority-title')).toEqual(['上线套餐']);
    fireEvent.change(screen.getByTestId('native-company-priority-title'), { target: { value: '上线套餐！' } });
    fireEvent.click(screen.getByTestId('native-company-add-goal'));
    fireEvent.click(screen.getByTestId('native-company-save'));
    await waitFor(() =>
      expect(toasts).toEqual([{ tone: 'error', text: '保存失败: Error: PROJECT_REQUIRED_FOR_COMPANY_PROFILE' }]),
    );
    expect(save.mock.calls[0]![1]).toMatchObject({ priorities: [{ title: '上线套餐！' }], projectId: undefined });
    expect(values('native-company-priority-title')).toEqual(['上线套餐！']);
    expect(values('native-company-goal-title')).toEqual(['Grow revenue', '新的目标']);
    expect(screen.getByTestId('native-company-save').textContent).toBe('保存公司目标');
  });

  it('keeps unsaved edits over a reopen and replaces them when the project changes', async () => {
    const read = answer('companyGoals', stored);
    renderDrawer(<CompanyGoalsDrawer />);
    await waitFor(() => expect(screen.getByTestId('native-company-mission')).toBeTruthy());
    fireEvent.change(screen.getByTestId('native-company-mission'), { target: { value: 'Draft mission' } });
    useAppStore.getState().setOpenDrawer(null);
    await waitFor(() => expect(screen.queryByTestId('native-company-mission')).toBeNull());
    useAppStore.getState().setOpenDrawer('company');
    await waitFor(() => expect(values('native-company-mission')).toEqual(['Draft mission']));
    expect(read).toHaveBeenCalledTimes(1);

    read.mockImplementation(() => Promise.resolve({ ...stored, mission: 'Other project mission' }) as never);
    useAppStore.getState().setCurrent({ projectId: 'proj-2' });
    await waitFor(() => expect(values('native-company-mission')).toEqual(['Other project mission']));
    expect(read).toHaveBeenLastCalledWith(testBase, 'proj-2');
  });

  it('shows the loading and failure notices without a form', async () => {
    answer('companyGoals', new Error('down'));
    renderDrawer(<CompanyGoalsDrawer />);
    expect(screen.getByText('Loading company goals...')).toBeTruthy();
    await waitFor(() => expect(screen.getByText('Company goals request failed.').getAttribute('role')).toBe('alert'));
    expect(screen.queryByTestId('native-company-save')).toBeNull();
  });
});
