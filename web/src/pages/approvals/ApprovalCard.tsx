// One waiting approval: risk badge, who asks, what and why, and its decisions.
import type { ActionApproval } from '../../api';
import { approvalsTexts as T } from '../../store';
import type { BilingualText } from '../../store';
import { ButtonPair } from '../../shared/ui';

export interface ApprovalCardProps {
  approval: ActionApproval;
  onApprove: () => void;
  onReject: () => void;
  t: (entry: BilingualText) => string;
}

function riskBadge(level: string | undefined): { text: BilingualText; tone: string } {
  if (level === 'HIGH') return { text: T.highRisk, tone: 'bg-danger/10 text-danger' };
  if (level === 'MEDIUM') return { text: T.medium, tone: 'bg-warn/10 text-warn' };
  return { text: T.low, tone: 'bg-brand-tint text-brand' };
}

/** A context worth a line: a non-blank text, or a value written out as JSON. */
export function contextText(context: unknown): string | undefined {
  if (context === null || context === undefined) return undefined;
  if (typeof context === 'string') return context.trim() ? context : undefined;
  if (typeof context === 'number' || typeof context === 'boolean') return String(context);
  return JSON.stringify(context);
}

export function ApprovalCard({ approval, onApprove, onReject, t }: ApprovalCardProps) {
  const badge = riskBadge(approval.riskLevel);
  const context = contextText(approval.context);
  return (
    <article
      data-testid="native-approval-card"
      data-approval-id={approval.id ?? ''}
      className="rounded-xl border border-line bg-surface p-4"
    >
      <div className="flex items-center gap-2">
        <span
          data-testid="native-approval-risk"
          className={`shrink-0 rounded-full px-2 py-0.5 text-[11px] font-semibold ${badge.tone}`}
        >
          {t(badge.text)}
        </span>
        <span className="min-w-0 truncate text-xs text-ink-mute">
          {`${approval.agentName ?? ''} · ${approval.professionLabel ?? ''}`}
        </span>
      </div>
      <p className="mt-2 break-words text-sm text-ink">{approval.summary}</p>
      {context !== undefined ? (
        <p data-testid="native-approval-context" className="mt-1 break-words text-xs text-ink-mute">
          {context}
        </p>
      ) : null}
      <ButtonPair
        className="mt-3"
        first="confirm"
        confirm={{ label: t(T.goAhead), testId: 'native-approval-approve', onClick: onApprove }}
        cancel={{ label: t(T.notNow), testId: 'native-approval-reject', onClick: onReject }}
      />
    </article>
  );
}
