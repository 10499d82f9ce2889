import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { QueryClient } from '@tanstack/react-query';
import type { ActionApproval } from '../api';
import { useAppStore } from '../store';
import type { AppState } from '../store';
import { renderApp, testBase as base } from '../testing';
import { ApprovalsPage } from './ApprovalsPage';
import { contextText } from './approvals/ApprovalCard';

const api = vi.hoisted(() => ({ listApprovals: vi.fn(), decideApproval: vi.fn() }));
vi.mock('../api/backendApi', () => ({ backendApi: api }));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warn: vi.fn() }));
vi.mock('../store/toast', async (original) => ({ ...(await original<object>()), toast: toasts }));

const pristine: AppState = useAppStore.getState();

function approval(id: string, patch: Partial<ActionApproval> = {}): ActionApproval {
  return {
    id,
    status: 'PENDING',
    summary: `Summary ${id}`,
    context: `Context ${id}`,
    createdAt: '2026-12-15T10:00:00.000Z',
    riskLevel: 'HIGH',
    agentName: 'Mira',
    professionLabel: 'Ops',
    ...patch,
  };
}

function renderPage() {
  return renderApp(<ApprovalsPage />, { client: new QueryClient({ defaultOptions: { queries: { retry: false } } }) })
    .client;
}

const cards = () => screen.queryAllByTestId('native-approval-card');

beforeEach(() => {
  useAppStore.setState({ ...pristine, backendUrl: base }, true);
  api.listApprovals.mockReset();
  api.decideApproval.mockReset();
  for (const fn of Object.values(toasts)) fn.mockReset();
});
afterEach(cleanup);

describe('ApprovalsPage', () => {
  it('lists the waiting approvals as cards and the first eight decided ones as rows, in the answer order', async () => {
    const decided = Array.from({ length: 10 }, (_, i) =>
      approval(`d${i}`, { status: i % 2 === 0 ? 'APPROVED' : 'REJECTED' }),
    );
    api.listApprovals.mockResolvedValue([decided[0], approval('w1'), ...decided.slice(1), approval('w2')]);
    const client = renderPage();
    await waitFor(() => expect(cards()).toHaveLength(2));
    expect(cards().map((c) => c.getAttribute('data-approval-id'))).toEqual(['w1', 'w2']);
    const rows = screen.getAllByTestId('native-approval-decided');
    expect(rows.map((r) => r.getAttribute('data-approval-id'))).toEqual([
      'd0',
      'd1',
      'd2',
      'd3',
      'd4',
      'd5',
      'd6',
      'd7',
    ]);
    expect(within(rows[0]!).getByText('OK')).toBeTruthy();
    expect(within(rows[1]!).getByText('No')).toBeTruthy();
    expect(screen.getByTestId('native-approvals-count').textContent).toBe('2');
    expect(screen.getByText('Waiting on you')).toBeTruthy();
    expect(screen.getByText('Recently decided')).toBeTruthy();
    expect(screen.queryByTestId('native-approvals-empty')).toBeNull();
    expect(client.getQueryData(['approvals'])).toHaveLength(12);
    expect(api.listApprovals).toHaveBeenCalledWith(base);
  });

  it.each([
    ['HIGH', 'High risk'],
    ['MEDIUM', 'Medium'],
    ['LOW', 'Low'],
    ['SEVERE', 'Low'],
    [undefined, 'Low'],
  ])('risk level %s shows "%s"', async (riskLevel, text) => {
    api.listApprovals.mockResolvedValue([
      approval('a', riskLevel === undefined ? { riskLevel: undefined } : { riskLevel }),
    ]);
    renderPage();
    expect((await screen.findByTestId('native-approval-risk')).textContent).toBe(text);
  });

  it('an approval without context shows no context line and still the " · " between absent names', async () => {
    api.listApprovals.mockResolvedValue([
      approval('a', { context: undefined, agentName: undefined, professionLabel: undefined }),
    ]);
    renderPage();
    const card = (await screen.findAllByTestId('native-approval-card'))[0]!;
    expect(within(card).queryByTestId('native-approval-context')).toBeNull();
    expect(within(card).getByText('·')).toBeTruthy();
  });

  it.each([
    [undefined, undefined],
    ['', undefined],
    ['  ', undefined],
    ['Why', 'Why'],
    [{ amount: 15 }, '{"amount":15}'],
  ])('context %j is shown as %j', (context, shown) => {
    expect(contextText(context)).toBe(shown);
  });

  it('shows the empty state with no approvals, while loading and after a failure', async () => {
    let fail: (error: Error) => void = () => undefined;
    api.listApprovals.mockImplementation(() => new Promise((_resolve, reject) => (fail = reject)));
    renderPage();
    expect(screen.getByText('Nothing waiting for you. AI is shipping the rest.')).toBeTruthy();
    fail(new Error('down'));
    await waitFor(() => expect(api.listApprovals).toHaveBeenCalledTimes(1));
    expect(screen.getByTestId('native-approvals-empty')).toBeTruthy();
    expect(screen.queryByTestId('native-approvals-count')).toBeNull();
  });

  it('approving toasts "Going ahead" and refetches; the card leaves when the list reports it decided', async () => {
    api.listApprovals.mockResolvedValueOnce([approval('a'), approval('b')]);
    api.decideApproval.mockResolvedValue({});
    renderPage();
    await waitFor(() => expect(cards()).toHaveLength(2));
    api.listApprovals.mockResolvedValue([approval('a', { status: 'APPROVED' }), approval('b')]);
    fireEvent.click(within(cards()[0]!).getByTestId('native-approval-approve'));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Going ahead'));
    expect(api.decideApproval).toHaveBeenCalledWith(base, 'a', 'approve');
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(screen.getByTestId('native-approvals-count').textContent).toBe('1');
    expect(screen.getAllByTestId('native-approval-decided').map((r) => r.getAttribute('data-approval-id'))).toEqual([
      'a',
    ]);
  });

  it('rejecting toasts "Holding off"; a failed decision shows nothing and does not refetch', async () => {
    api.listApprovals.mockResolvedValue([approval('a')]);
    api.decideApproval.mockResolvedValueOnce({});
    renderPage();
    await waitFor(() => expect(cards()).toHaveLength(1));
    fireEvent.click(screen.getByTestId('native-approval-reject'));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Holding off'));
    expect(api.decideApproval).toHaveBeenCalledWith(base, 'a', 'reject');
    await waitFor(() => expect(api.listApprovals).toHaveBeenCalledTimes(2));

    api.decideApproval.mockRejectedValueOnce(new Error('refused'));
    fireEvent.click(screen.getByTestId('native-approval-approve'));
    await waitFor(() => expect(api.decideApproval).toHaveBeenCalledTimes(2));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(toasts.success).toHaveBeenCalledTimes(1);
    expect(toasts.error).not.toHaveBeenCalled();
    expect(api.listApprovals).toHaveBeenCalledTimes(2);
    expect(cards()).toHaveLength(1);
  });

  it('two quick presses send two decisions for the same approval', async () => {
    api.listApprovals.mockResolvedValue([approval('a')]);
    api.decideApproval.mockImplementation(() => new Promise(() => undefined));
    renderPage();
    await waitFor(() => expect(cards()).toHaveLength(1));
    fireEvent.click(screen.getByTestId('native-approval-approve'));
    fireEvent.click(screen.getByTestId('native-approval-approve'));
    await waitFor(() => expect(api.decideApproval).toHaveBeenCalledTimes(2));
    expect(api.decideApproval.mock.calls).toEqual([
      [base, 'a', 'approve'],
      [base, 'a', 'approve'],
    ]);
  });

  it('shows its texts in Chinese', async () => {
    useAppStore.setState({ locale: 'zh' });
    api.listApprovals.mockResolvedValue([approval('a'), approval('d', { status: 'APPROVED' })]);
    renderPage();
    await waitFor(() => expect(cards()).toHaveLength(1));
    for (const text of ['待确认', '正在等你', '最近已处理', '高风险', '👍 去做', '先别', '已同意']) {
      expect(screen.getByText(text)).toBeTruthy();
    }
  });
});
