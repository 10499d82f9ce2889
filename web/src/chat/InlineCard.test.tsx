import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import type { MessageCard } from '../api';
import { registerToast, useAppStore } from '../store';
import { InlineCard, qualityBadgeLabel, qualityBadgeTint } from './InlineCard';
import { makeQueryClient, resetStore, testBase as base } from '../testing';

const api = vi.hoisted(() => ({ decideApproval: vi.fn(), sourceAction: vi.fn() }));
const native = vi.hoisted(() => ({ openUrl: vi.fn() }));
vi.mock('../api/backendApi', () => ({ backendApi: api }));
vi.mock('./service', () => ({ backendApi: api, openUrl: native.openUrl }));

const toasts = { info: vi.fn(), success: vi.fn(), warn: vi.fn(), error: vi.fn() };

beforeEach(() => {
  resetStore({ backendUrl: base, currentSessionId: 's1', currentProjectId: 'p1' });
  registerToast(toasts);
  Object.values(toasts).forEach((fn) => fn.mockReset());
  api.decideApproval.mockReset().mockResolvedValue({ ok: true });
  api.sourceAction.mockReset().mockResolvedValue({ ok: true });
  native.openUrl.mockReset().mockResolvedValue(undefined);
});
afterEach(cleanup);

function show(card: MessageCard | { type: string }, outerClick = vi.fn()) {
  const client = makeQueryClient();
  const invalidate = vi.spyOn(client, 'invalidateQueries');
  render(
    <QueryClientProvider client={client}>
      <div onClick={outerClick}>
        <InlineCard card={card as MessageCard} compact />
      </div>
    </QueryClientProvider>,
  );
  const keys = () => invalidate.mock.calls.map(([filters]) => filters?.queryKey);
  return { client, invalidate, keys, outerClick };
}

const refreshKeys = [
  ['native-artifacts'],
  ['native-memory-items'],
  ['session-detail', base, 's1'],
  ['session-tasks', base, 's1'],
];

describe('TASK card', () => {
  it('shows title, status, kind and the short task id; Audit opens the task audit', () => {
    const { outerClick } = show({
      type: 'TASK',
      taskId: 'review-contract',
      title: 'Review',
      status: 'RUNNING',
      workPackageKind: 'deep',
    });
    const card = screen.getByTestId('native-inline-card');
    expect(card.textContent).toContain('Task');
    expect(card.textContent).toContain('Review');
    expect(card.textContent).toContain('RUNNING');
    expect(card.textContent).toContain('deep');
    expect(card.textContent).toContain('review-c');
    expect(card.textContent).not.toContain('review-co');
    expect(card.dataset.tone).toBe('brand');
    fireEvent.click(screen.getByRole('button', { name: 'Audit' }));
    expect(useAppStore.getState().taskAuditId).toBe('review-contract');
    expect(outerClick).not.toHaveBeenCalled();
  });

  it('without a task id there is no Audit button and the title falls back', () => {
    show({ type: 'TASK', taskId: '' });
    expect(screen.queryByRole('button', { name: 'Audit' })).toBeNull();
    expect(screen.getByTestId('native-inline-card').textContent).toContain('Task synced');
  });
});

describe('APPROVAL card', () => {
  it.each([
    { decision: 'approve' as const, button: 'Approve', toast: 'Approved' },
    { decision: 'reject' as const, button: 'Reject', toast: 'Rejected' },
  ])('$button sends the decision, refreshes, then toasts', async ({ decision, button, toast }) => {
    const { keys, outerClick } = show({
      type: 'APPROVAL',
      approvalId: 'ap1',
      summary: 'Ship it?',
      risk: 'HIGH',
      status: 'PENDING',
    });
    expect(screen.getByTestId('native-inline-card').textContent).toContain('HIGH · PENDING');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: button }));
    });
    expect(api.decideApproval).toHaveBeenCalledWith(base, 'ap1', decision);
    expect(keys()).toEqual(expect.arrayContaining([...refreshKeys, ['approvals']]));
    expect(toasts.success).toHaveBeenCalledWith(toast);
    expect(outerClick).not.toHaveBeenCalled();
    // The card keeps its buttons until refreshed events bring the new status.
    expect(screen.getByRole('button', { name: 'Approve' })).toBeTruthy();
  });

  it('the toast waits for the invalidations to complete', async () => {
    const { invalidate } = show({ type: 'APPROVAL', approvalId: 'ap1', risk: 'MEDIUM', status: 'PENDING' });
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    invalidate.mockImplementation(() => gate);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    });
    expect(invalidate).toHaveBeenCalled();
    expect(toasts.success).not.toHaveBeenCalled();
    await act(async () => release());
    expect(toasts.success).toHaveBeenCalledWith('Approved');
  });

  it('a failed decision refreshes nothing and shows nothing', async () => {
    api.decideApproval.mockRejectedValue(new Error('409'));
    const { invalidate } = show({ type: 'APPROVAL', approvalId: 'ap1', risk: 'MEDIUM', status: 'PENDING' });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Reject' }));
    });
    expect(api.decideApproval).toHaveBeenCalledTimes(1);
    expect(invalidate).not.toHaveBeenCalled();
    expect(Object.values(toasts).every((fn) => fn.mock.calls.length === 0)).toBe(true);
  });

  it('pressing Approve twice sends the decision twice', async () => {
    show({ type: 'APPROVAL', approvalId: 'ap1', risk: 'MEDIUM', status: 'PENDING' });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
      fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    });
    expect(api.decideApproval).toHaveBeenCalledTimes(2);
  });

  it.each([
    { status: 'APPROVED' as const, label: 'Approved' },
    { status: 'REJECTED' as const, label: 'Rejected' },
  ])('$status shows the resolved label and no buttons', ({ status, label }) => {
    show({ type: 'APPROVAL', approvalId: 'ap1', title: 'Deploy', risk: 'LOW', status });
    expect(screen.getByTestId('native-approval-resolved').textContent).toBe(label);
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.getByTestId('native-inline-card').textContent).toContain('Deploy');
  });

  it('without an approval id the buttons do nothing', async () => {
    show({ type: 'APPROVAL', approvalId: '', risk: 'MEDIUM', status: 'PENDING' });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    });
    expect(api.decideApproval).not.toHaveBeenCalled();
    expect(screen.getByTestId('native-inline-card').textContent).toContain('Approval required');
  });
});

describe('OUTPUT card', () => {
  const output = {
    type: 'OUTPUT' as const,
    artifactId: 'a1',
    artifactTitle: 'Report.pdf',
    downloadUrl: `${base}/workspace/artifacts/a1/download`,
    analysisSummary: 'Two findings',
    qualityReviewRequired: false,
  };

  it('Open hands the download address to the opener; Artifacts opens the outputs drawer', async () => {
    const { outerClick } = show(output);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    });
    expect(native.openUrl).toHaveBeenCalledWith(`${base}/workspace/artifacts/a1/download`);
    fireEvent.click(screen.getByRole('button', { name: 'Artifacts' }));
    expect(useAppStore.getState().openDrawer).toBe('artifacts');
    expect(outerClick).not.toHaveBeenCalled();
    expect(screen.queryByTestId('native-output-quality')).toBeNull();
  });

  it.each([
    { failure: 'url not allowed by the open pattern', text: 'Open failed: url not allowed by the open pattern' },
    { failure: new Error('blocked'), text: 'Open failed: blocked' },
  ])('a refused address is reported, not shown as opened ($text)', async ({ failure, text }) => {
    native.openUrl.mockRejectedValue(failure);
    show(output);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    });
    expect(native.openUrl).toHaveBeenCalledTimes(1);
    expect(toasts.error).toHaveBeenCalledWith(text);
    expect(toasts.success).not.toHaveBeenCalled();
  });

  it.each([
    {
      quality: { qualityStatus: 'NEEDS_REVIEW' as const, qualityScore: 71, qualityReviewRequired: true },
      badge: 'Review 71',
      tint: 'warn',
      review: true,
    },
    {
      quality: { qualityStatus: 'PASS' as const, qualityScore: 92 },
      badge: 'QA passed 92',
      tint: 'brand',
      review: false,
    },
    { quality: { qualityStatus: 'BLOCKED' as const }, badge: 'QA blocked', tint: 'danger', review: false },
    { quality: { qualityReviewRequired: true }, badge: null, tint: null, review: false },
  ])('quality $badge', ({ quality, badge, tint, review }) => {
    show({ ...output, ...quality });
    const shown = screen.queryByTestId('native-output-quality');
    expect(shown?.textContent ?? null).toBe(badge);
    expect(shown?.getAttribute('data-tint') ?? null).toBe(tint);
    expect(screen.queryByTestId('native-output-quality-review') !== null).toBe(review);
  });

  it('without a download address there is no Open button', () => {
    show({ ...output, downloadUrl: '' });
    expect(screen.queryByRole('button', { name: 'Open' })).toBeNull();
  });
});

describe('SOURCE card', () => {
  const source = {
    type: 'SOURCE' as const,
    sourceId: 'src1',
    sourceTitle: 'Market memo',
    sourceUrl: 'https://example.org/memo',
  };

  it.each([
    { button: 'Summarize', action: 'summarize', toast: 'Source task queued' },
    { button: 'Save', action: 'save', toast: 'Saved to memory' },
  ])('$button runs the source action with the chat context', async ({ button, action, toast }) => {
    const { keys } = show(source);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: button }));
    });
    expect(api.sourceAction).toHaveBeenCalledWith(base, 'src1', action, {
      sessionId: 's1',
      projectId: 'p1',
      title: 'Market memo',
      url: 'https://example.org/memo',
    });
    expect(keys()).toEqual(expect.arrayContaining(refreshKeys));
    expect(keys()).not.toContainEqual(['approvals']);
    expect(toasts.success).toHaveBeenCalledWith(toast);
  });

  it('a failed save (no project) shows nothing', async () => {
    resetStore({ backendUrl: base, currentSessionId: null, currentProjectId: null });
    api.sourceAction.mockRejectedValue(new Error('PROJECT_REQUIRED_FOR_SOURCE_SAVE'));
    const { invalidate } = show(source);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    });
    expect(api.sourceAction).toHaveBeenCalledWith(
      base,
      'src1',
      'save',
      expect.objectContaining({ sessionId: undefined, projectId: undefined }),
    );
    expect(invalidate).not.toHaveBeenCalled();
    expect(toasts.success).not.toHaveBeenCalled();
  });

  it('shows the address and falls back to the source id for the title', () => {
    show({ ...source, sourceTitle: '' });
    const card = screen.getByTestId('native-inline-card');
    expect(card.textContent).toContain('src1');
    expect(card.textContent).toContain('https://example.org/memo');
  });
});

describe('HANDOFF, PLAN and other cards', () => {
  it('handoff names both agents with defaults', () => {
    show({ type: 'HANDOFF', reason: 'needs legal' });
    const card = screen.getByTestId('native-inline-card');
    expect(card.textContent).toContain('Handoff');
    expect(card.textContent).toContain('AI → Next AI');
    expect(card.textContent).toContain('needs legal');
    expect(card.dataset.tone).toBe('brand');
    expect(screen.queryByRole('button')).toBeNull();
  });

  it.each(['PLAN', 'PROPOSAL'])('%s shows the plan text with its line breaks', (type) => {
    show({ type, proposalText: 'step 1\nstep 2' } as { type: string });
    const card = screen.getByTestId('native-inline-card');
    expect(card.textContent).toContain('Plan');
    expect(card.textContent).toContain('step 1\nstep 2');
  });

  it('a card type outside the table renders nothing', () => {
    show({ type: 'POLL' });
    expect(screen.queryByTestId('native-inline-card')).toBeNull();
  });

  it('Chinese texts', () => {
    resetStore({ locale: 'zh' });
    show({ type: 'APPROVAL', approvalId: 'ap1', risk: 'MEDIUM', status: 'PENDING' });
    expect(screen.getByRole('button', { name: '同意' })).toBeTruthy();
    expect(screen.getByText('人工确认')).toBeTruthy();
  });
});

describe('quality badge helpers', () => {
  const pick = (entry: { en: string }) => entry.en;
  it.each([
    ['PASS', 92, 'brand', 'QA passed 92'],
    ['BLOCKED', undefined, 'danger', 'QA blocked'],
    ['NEEDS_REVIEW', 0, 'warn', 'Review 0'],
    ['SOMETHING', undefined, 'warn', 'Review'],
  ] as const)('%s %s', (status, score, tint, label) => {
    expect(qualityBadgeTint(status)).toBe(tint);
    expect(qualityBadgeLabel(status, score, pick)).toBe(label);
  });
});
