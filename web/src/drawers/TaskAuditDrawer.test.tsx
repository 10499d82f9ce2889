import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { backendApi, type Task, type TaskAudit } from '../api';
import { useAppStore } from '../store';
import { composePrefillEvent, composePrefillKey } from '../shared/composePrefill';
import { catchToasts, renderInShell, resetStore, task, type CaughtToast } from '../testing';
import { TaskAuditDrawer } from './TaskAuditDrawer';

let toasts: CaughtToast[] = [];

/** A finished browser check of chat s1. */
function auditedTask(id: string, patch: Partial<Task> = {}): Task {
  return task(id, {
    status: 'SUCCESS',
    inputText: 'Check the checkout page',
    outputText: 'Checkout works',
    createdAt: '',
    ...patch,
  });
}

function audit(id: string, patch: Partial<TaskAudit> = {}): TaskAudit {
  return {
    task: auditedTask(id),
    traces: [
      {
        id: 'a',
        taskId: id,
        type: 'THOUGHT',
        title: 'Plan',
        content: 'line one\nline two',
        createdAt: '2026-01-01T00:00:00Z',
      },
      {
        id: 'b',
        taskId: id,
        type: 'TOOL_RESULT',
        toolName: 'varnu-browser-service',
        title: 'Browser QA result receipt',
        content: 'Login passes',
        metadata: {
          targetUrl: 'https://shop.test/checkout',
          failureReason: 'Coupon field missing',
          sourceUrls: ['https://shop.test/a', 'https://shop.test/a', 'https://shop.test/b'],
          screenshotUrls: ['https://shop.test/s.png'],
        },
        createdAt: '2026-01-01T00:01:00Z',
      },
    ],
    handoffs: [
      {
        id: 'h1',
        sessionId: 's1',
        fromTaskId: id,
        toTaskId: null,
        fromSessionAgentId: null,
        toSessionAgentId: null,
        status: 'PENDING',
        title: 'To Mira',
        instruction: 'Review the copy',
        contextSummary: null,
        payload: null,
        createdAt: '2026-01-01T00:02:00Z',
      },
    ],
    summary: { totalTraces: 2, approvalsCount: 0, memoryHits: 1, toolCallsCount: 1, handoffCount: 1 },
    ...patch,
  };
}

const mount = () => renderInShell(<TaskAuditDrawer />);

beforeEach(() => {
  resetStore({ locale: 'en', backendUrl: 'https://api.example.test', taskAuditId: 't1' });
  toasts = catchToasts();
});
afterEach(() => vi.restoreAllMocks());

describe('TaskAuditDrawer', () => {
  it('renders nothing while no task is named', () => {
    useAppStore.setState({ taskAuditId: null });
    const spy = vi.spyOn(backendApi, 'taskAudit');
    mount();
    expect(screen.queryByTestId('native-task-audit-drawer')).toBeNull();
    expect(spy).not.toHaveBeenCalled();
  });

  it('shows the seeded audit: summary, browser receipt, trace and handoffs', async () => {
    vi.spyOn(backendApi, 'taskAudit').mockResolvedValue(audit('t1'));
    mount();
    const drawer = screen.getByTestId('native-task-audit-drawer');
    expect(drawer.getAttribute('aria-busy')).toBe('true');
    expect(screen.getByText('Loading audit trail...')).toBeTruthy();
    await screen.findByText('Task t1');
    expect(drawer.getAttribute('aria-busy')).toBe('false');
    const summary = screen.getByTestId('task-replay-sync-summary');
    expect(summary.textContent).toContain('Synced');
    expect(summary.textContent).toMatch(/2Steps1Tools3Sources1Outputs/u);
    expect(screen.getByTestId('task-replay-input-summary').textContent).toBe('Input: Check the checkout page');
    expect(screen.getByTestId('task-replay-browser-service').textContent).toBe('varnu-browser-service');
    expect(screen.getByTestId('task-replay-browser-readiness').textContent).toBe('Coupon field missing');
    expect(screen.getByTestId('task-replay-browser-receipt').textContent).toContain('https://shop.test/s.png');
    expect(screen.getAllByTestId('native-task-trace').map((row) => row.textContent?.slice(0, 14))).toEqual([
      '1THOUGHTPlanli',
      '2TOOL_RESULTva',
    ]);
    expect(screen.getByTestId('native-task-handoff').textContent).toContain('Review the copy');
    // Addresses are text, never links.
    expect(drawer.querySelectorAll('a')).toHaveLength(0);
    expect(screen.getByText('https://varnu.app/workspace?audit=t1')).toBeTruthy();
  });

  it('a task without traces waits, shows the empty notices and no browser section', async () => {
    vi.spyOn(backendApi, 'taskAudit').mockResolvedValue(
      audit('t1', {
        traces: [],
        handoffs: [],
        task: auditedTask('t1', { inputText: null, outputText: null }),
        summary: { totalTraces: 0, approvalsCount: 0, memoryHits: 0, toolCallsCount: 0, handoffCount: 0 },
      }),
    );
    mount();
    await screen.findByText('No trace yet. It appears as soon as the AI starts working.');
    expect(screen.getByText('Waiting')).toBeTruthy();
    expect(screen.getByText('No handoff recorded for this task.')).toBeTruthy();
    expect(screen.queryByTestId('task-replay-browser-detail')).toBeNull();
    expect(screen.queryByTestId('task-replay-input-summary')).toBeNull();
  });

  it('Escape closes it and its polling stops', async () => {
    vi.spyOn(backendApi, 'taskAudit').mockResolvedValue(audit('t1'));
    const { client } = mount();
    await screen.findByText('Task t1');
    const query = client.getQueryCache().find({ queryKey: ['native-task-audit', 'https://api.example.test', 't1'] });
    expect(query?.getObserversCount()).toBe(1);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(useAppStore.getState().taskAuditId).toBeNull();
    expect(screen.queryByTestId('native-task-audit-drawer')).toBeNull();
    expect(query?.getObserversCount()).toBe(0);
  });

  it('a failed load shows the notice and a retry that asks again', async () => {
    const spy = vi.spyOn(backendApi, 'taskAudit').mockRejectedValue(new Error('down'));
    mount();
    await screen.findByText('Audit request failed.');
    spy.mockResolvedValue(audit('t1'));
    fireEvent.click(screen.getByText('Retry'));
    await screen.findByText('Task t1');
    expect(screen.queryByText('Audit request failed.')).toBeNull();
  });

  it.each([
    ['another task', auditedTask('t2', { title: 'Retried' }), 't2'],
    ['an answer without id', auditedTask('', { title: '' }), 't1'],
  ])('Retry task with %s', async (_name, answer, shown) => {
    vi.spyOn(backendApi, 'taskAudit').mockImplementation(async (_base, id) => audit(id));
    const retry = vi.spyOn(backendApi, 'retryTask').mockResolvedValue(answer);
    mount();
    await screen.findByText('Task t1');
    fireEvent.click(screen.getByTestId('task-replay-retry'));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Task queued again' }]));
    expect(retry).toHaveBeenCalledWith('https://api.example.test', 't1');
    expect(useAppStore.getState().taskAuditId).toBe(shown);
    await screen.findByText(`Task ${shown}`);
  });

  /** The drawer on task t1 with its Retry held: `answer` lets the retry's answer go. */
  async function mountHeldRetry() {
    vi.spyOn(backendApi, 'taskAudit').mockImplementation(async (_base, id) => audit(id));
    let release: (task: Task) => void = () => undefined;
    const retry = vi
      .spyOn(backendApi, 'retryTask')
      .mockImplementation(() => new Promise<Task>((resolve) => (release = resolve)));
    mount();
    await screen.findByText('Task t1');
    return { retry, answer: (task: Task) => release(task) };
  }

  it('Retry task is busy while it runs: a second press before that renders sends nothing', async () => {
    const { retry, answer } = await mountHeldRetry();
    const button = screen.getByTestId('task-replay-retry') as HTMLButtonElement;
    act(() => {
      button.click();
      button.click();
    });
    expect(button.disabled).toBe(true);
    await waitFor(() => expect(retry).toHaveBeenCalledTimes(1));
    await act(async () => answer(auditedTask('t1')));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Task queued again' }]));
    expect(retry).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(button.disabled).toBe(false));
  });

  it.each([
    ['closed', null],
    ['moved to another task', 't5'],
  ])('Retry answered after the drawer was %s leaves it as the user left it', async (_name, meanwhile) => {
    const { retry, answer } = await mountHeldRetry();
    fireEvent.click(screen.getByTestId('task-replay-retry'));
    await waitFor(() => expect(retry).toHaveBeenCalledTimes(1));
    act(() => useAppStore.getState().setTaskAuditId(meanwhile));
    await act(async () => answer(auditedTask('t2', { title: 'Retried' })));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Task queued again' }]));
    expect(useAppStore.getState().taskAuditId).toBe(meanwhile);
  });

  it('is modal like every drawer: focus in on open, Tab kept inside, back on the opener on Escape', async () => {
    vi.spyOn(backendApi, 'taskAudit').mockResolvedValue(audit('t1'));
    useAppStore.getState().setTaskAuditId(null);
    renderInShell(
      <>
        <button type="button" onClick={() => useAppStore.getState().setTaskAuditId('t1')}>
          opener
        </button>
        <TaskAuditDrawer />
      </>,
    );
    const opener = screen.getByRole('button', { name: 'opener' });
    opener.focus();
    act(() => opener.click());
    const dialog = screen.getByRole('dialog');
    expect(document.activeElement).toBe(dialog);
    await screen.findByText('Task t1');
    const close = screen.getByRole('button', { name: 'Close task audit' });
    const last = screen.getByTestId('native-task-audit-open-web');
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
    act(() => fireEvent.keyDown(document, { key: 'Escape' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('a failed retry says so and stays on the task', async () => {
    vi.spyOn(backendApi, 'taskAudit').mockResolvedValue(audit('t1'));
    vi.spyOn(backendApi, 'retryTask').mockRejectedValue(new Error('no'));
    mount();
    await screen.findByText('Task t1');
    fireEvent.click(screen.getByTestId('task-replay-retry'));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'error', text: 'Could not retry this task' }]));
    expect(useAppStore.getState().taskAuditId).toBe('t1');
  });

  it.each([
    ['task-replay-tool-continue', 'Continue from this task result:\nLogin passes'],
    [
      'task-replay-browser-continue',
      '/browser_qa Continue the browser QA task. Verify access, key actions, screenshots, sources, and result.\nPage: https://shop.test/checkout\nPrevious failure: Coupon field missing',
    ],
  ])('%s hands its text to the composer and closes', async (testId, text) => {
    vi.spyOn(backendApi, 'taskAudit').mockResolvedValue(audit('t1'));
    const seen: string[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent<{ text: string }>).detail.text);
    window.addEventListener(composePrefillEvent, listener);
    mount();
    await screen.findByText('Task t1');
    fireEvent.click(screen.getByTestId(testId));
    window.removeEventListener(composePrefillEvent, listener);
    expect(seen).toEqual([text]);
    expect(window.localStorage.getItem(composePrefillKey)).toBe(text);
    expect(useAppStore.getState().taskAuditId).toBeNull();
  });

  it('Open page and Open full Web audit go through the opener only', async () => {
    window.localStorage.setItem('varnu.webUrl', 'https://web.test/');
    vi.spyOn(backendApi, 'taskAudit').mockResolvedValue(audit('t1'));
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    mount();
    await screen.findByText('Task t1');
    fireEvent.click(screen.getByTestId('task-replay-browser-open'));
    fireEvent.click(screen.getByTestId('native-task-audit-open-web'));
    await act(async () => {});
    expect(open.mock.calls.map((call) => call[0])).toEqual([
      'https://shop.test/checkout',
      'https://web.test/workspace?audit=t1',
    ]);
  });

  it('stacks above the drawers', () => {
    vi.spyOn(backendApi, 'taskAudit').mockResolvedValue(audit('t1'));
    mount();
    const panel = screen.getByTestId('native-task-audit-drawer');
    const backdrop = panel.previousElementSibling as HTMLElement;
    // Drawers use z-[100] for the backdrop and z-[110] for the panel.
    expect(panel.className).toContain('z-[130]');
    expect(backdrop.className).toContain('z-[120]');
  });
});
