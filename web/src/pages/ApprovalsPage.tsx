// The approvals that wait for the user, with their decisions, over the most recently decided.
import { useQuery } from '@tanstack/react-query';
import { approvalQueries, backendApi } from '../api';
import type { ActionApproval } from '../api';
import { approvalsTexts as T, useAppStore, useTexts } from '../store';
import { BackHeaderPage } from '../shared/ui';
import { useWrite } from '../shared/useWrite';
import { ApprovalCard } from './approvals/ApprovalCard';

const decidedShown = 8;

function timeOfDay(value: string | undefined): string {
  if (!value) return '';
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
}

export function ApprovalsPage() {
  const base = useAppStore((s) => s.backendUrl);
  const t = useTexts();
  const approvals: ActionApproval[] = useQuery(approvalQueries.page(base)).data ?? [];

  const waiting = approvals.filter((approval) => approval.status === 'PENDING');
  const decided = approvals.filter((approval) => approval.status !== 'PENDING').slice(0, decidedShown);

  // No busy state: a second press while the first is on its way sends a second decision. A failed one says
  // nothing; the list stays as it was. The toast comes at the answer, before the list has refreshed.
  const decisionWrite = useWrite({
    again: true,
    send: ({ approval, decision }: { approval: ActionApproval; decision: 'approve' | 'reject' }) =>
      backendApi.decideApproval(base, approval.id ?? '', decision),
    success: (_answer, { decision }) => t(decision === 'approve' ? T.goingAhead : T.holdingOff),
    toastFirst: true,
    refresh: () => [approvalQueries.page(base).queryKey],
  });
  const decide = (approval: ActionApproval, decision: 'approve' | 'reject') =>
    void decisionWrite.run({ approval, decision });

  return (
    <BackHeaderPage
      testId="native-approvals-page"
      title={t(T.title)}
      backLabel={t(T.back)}
      headerEnd={
        waiting.length > 0 ? (
          <span
            data-testid="native-approvals-count"
            className="min-w-[22px] rounded-full bg-warn px-2 py-0.5 text-center text-xs font-bold text-white"
          >
            {waiting.length}
          </span>
        ) : null
      }
    >
      {waiting.length === 0 && decided.length === 0 ? (
        <div data-testid="native-approvals-empty" className="flex flex-col items-center gap-3 px-6 py-20 text-center">
          <span className="text-5xl text-brand" aria-hidden>
            ✓
          </span>
          <p className="text-sm text-ink-mute">{t(T.empty)}</p>
        </div>
      ) : null}

      <div className="px-3 py-3">
        {waiting.length > 0 ? (
          <section className="mb-6">
            <h2 className="mb-2 text-[11px] font-semibold uppercase tracking-widest text-ink-mute">{t(T.waiting)}</h2>
            <div className="flex flex-col gap-2">
              {waiting.map((approval, index) => (
                <ApprovalCard
                  key={approval.id ?? `waiting-${index}`}
                  approval={approval}
                  onApprove={() => decide(approval, 'approve')}
                  onReject={() => decide(approval, 'reject')}
                  t={t}
                />
              ))}
            </div>
          </section>
        ) : null}
        {decided.length > 0 ? (
          <section>
            <h2 className="mb-2 text-[11px] font-semibold uppercase tracking-widest text-ink-mute">{t(T.decided)}</h2>
            <ul className="flex flex-col gap-1 opacity-70">
              {decided.map((approval, index) => (
                <li
                  key={approval.id ?? `decided-${index}`}
                  data-testid="native-approval-decided"
                  data-approval-id={approval.id ?? ''}
                  className="flex items-center gap-2 rounded-lg border border-line bg-surface px-3 py-2"
                >
                  <span
                    className={`shrink-0 rounded-full px-2 py-0.5 text-[11px] font-semibold ${
                      approval.status === 'APPROVED' ? 'bg-brand-tint text-brand' : 'bg-surface-soft text-ink-mute'
                    }`}
                  >
                    {t(approval.status === 'APPROVED' ? T.ok : T.no)}
                  </span>
                  <span className="min-w-0 flex-1 truncate text-sm text-ink">{approval.summary}</span>
                  <span className="shrink-0 text-xs text-ink-mute">{timeOfDay(approval.createdAt)}</span>
                </li>
              ))}
            </ul>
          </section>
        ) : null}
      </div>
    </BackHeaderPage>
  );
}
