// The card under a chat message: task, approval, output, source, handoff or plan, with its actions.
import type { MouseEvent, ReactNode } from 'react';
import type { MessageCard } from '../api';
import { openUrl } from './service';
import { toast, useAppStore, useTexts, type TextOf } from '../store';
import { useCardActions } from './cardActions';
import { cardTexts as T } from '../store/texts';
import { ScrollStrip } from '../shared/ui';

export type CardTone = 'brand' | 'neutral';

interface InlineCardFrameProps {
  title: string;
  tone: CardTone;
  compact: boolean;
  children: ReactNode;
  actions?: ReactNode;
}

export function InlineCardFrame({ title, tone, compact, children, actions }: InlineCardFrameProps) {
  const toneClass = tone === 'brand' ? 'bg-brand-tint border-brand/30' : 'bg-surface-soft border-line';
  return (
    <div
      data-testid="native-inline-card"
      data-tone={tone}
      className={`mt-2 rounded-xl border px-3 py-2 ${toneClass} ${compact ? 'w-full' : 'max-w-[520px]'}`}
    >
      <div className="text-[10px] font-bold uppercase text-ink-mute">{title}</div>
      <div className="native-inline-card-row flex items-center gap-3">
        <div className="min-w-0 flex-1">{children}</div>
        {actions ? (
          <ScrollStrip className="native-inline-actions flex shrink-0 gap-2 whitespace-nowrap">{actions}</ScrollStrip>
        ) : null}
      </div>
    </div>
  );
}

interface InlineCardActionProps {
  label: string;
  onAction: () => void;
}

export function InlineCardAction({ label, onAction }: InlineCardActionProps) {
  const onClick = (event: MouseEvent<HTMLButtonElement>) => {
    // The message and its context-menu wrapper must not see the click.
    event.preventDefault();
    event.stopPropagation();
    onAction();
  };
  return (
    <button
      type="button"
      onClick={onClick}
      className="native-inline-action whitespace-nowrap rounded-lg border border-line bg-surface px-2 py-1 text-xs font-semibold text-ink hover:bg-surface-soft"
    >
      {label}
    </button>
  );
}

export function qualityBadgeTint(status: string | undefined): 'brand' | 'danger' | 'warn' {
  if (status === 'PASS') return 'brand';
  if (status === 'BLOCKED') return 'danger';
  return 'warn';
}

export function qualityBadgeLabel(status: string | undefined, score: number | undefined, t: TextOf): string {
  const label = t(status === 'PASS' ? T.qaPassed : status === 'BLOCKED' ? T.qaBlocked : T.review);
  return typeof score === 'number' && Number.isFinite(score) ? `${label} ${score}` : label;
}

const tintClasses = {
  brand: 'bg-brand text-white',
  danger: 'bg-danger text-white',
  warn: 'bg-warn text-white',
} as const;

function isPending(status: string | undefined): boolean {
  return !status || status === 'PENDING';
}

export interface InlineCardProps {
  card: MessageCard;
  compact?: boolean;
}

export function InlineCard({ card, compact = false }: InlineCardProps) {
  const t = useTexts();
  const { decide, runSource } = useCardActions();
  const setTaskAuditId = useAppStore((s) => s.setTaskAuditId);
  const setOpenDrawer = useAppStore((s) => s.setOpenDrawer);

  const openOutput = async (url: string) => {
    try {
      await openUrl(url);
    } catch (failure) {
      // A refused address must not look like an opened one.
      toast.error(t(T.openFailed) + (failure instanceof Error ? failure.message : String(failure)));
    }
  };

  const type = String((card as { type?: unknown }).type ?? '');
  switch (type) {
    case 'TASK': {
      const c = card as Extract<MessageCard, { type: 'TASK' }>;
      const details = [c.status, c.workPackageKind, c.taskId ? c.taskId.slice(0, 8) : undefined].filter(
        (part): part is string => typeof part === 'string' && part !== '',
      );
      return (
        <InlineCardFrame
          title={t(T.task)}
          tone="brand"
          compact={compact}
          actions={c.taskId ? <InlineCardAction label={t(T.audit)} onAction={() => setTaskAuditId(c.taskId)} /> : null}
        >
          <div className="truncate text-sm font-semibold text-ink">{c.title || t(T.taskSynced)}</div>
          {details.length > 0 ? (
            <div className="flex flex-wrap gap-2 text-[11px] text-ink-mute">
              {details.map((part, index) => (
                <span key={index}>{part}</span>
              ))}
            </div>
          ) : null}
        </InlineCardFrame>
      );
    }
    case 'APPROVAL': {
      const c = card as Extract<MessageCard, { type: 'APPROVAL' }>;
      const pending = isPending(c.status);
      const actions = pending ? (
        <>
          <InlineCardAction label={t(T.approve)} onAction={() => c.approvalId && decide(c.approvalId, 'approve')} />
          <InlineCardAction label={t(T.reject)} onAction={() => c.approvalId && decide(c.approvalId, 'reject')} />
        </>
      ) : (
        <span data-testid="native-approval-resolved" className="text-xs font-semibold text-ink-mute">
          {t(c.status === 'APPROVED' ? T.approved : T.rejected)}
        </span>
      );
      return (
        <InlineCardFrame title={t(T.approval)} tone="neutral" compact={compact} actions={actions}>
          <div className="text-sm text-ink">{c.summary || c.title || t(T.approvalRequired)}</div>
          <div className="text-[11px] text-ink-mute">{`${c.risk || 'MEDIUM'} · ${c.status || 'PENDING'}`}</div>
        </InlineCardFrame>
      );
    }
    case 'OUTPUT': {
      const c = card as Extract<MessageCard, { type: 'OUTPUT' }>;
      const tint = qualityBadgeTint(c.qualityStatus);
      return (
        <InlineCardFrame
          title={t(T.output)}
          tone="neutral"
          compact={compact}
          actions={
            <>
              {c.downloadUrl ? (
                <InlineCardAction label={t(T.open)} onAction={() => void openOutput(c.downloadUrl)} />
              ) : null}
              <InlineCardAction label={t(T.artifacts)} onAction={() => setOpenDrawer('artifacts')} />
            </>
          }
        >
          <div className="flex min-w-0 items-center gap-2">
            <span className="truncate text-sm font-semibold text-ink">{c.artifactTitle || t(T.artifact)}</span>
            {c.qualityStatus ? (
              <span
                data-testid="native-output-quality"
                data-tint={tint}
                className={`shrink-0 rounded-full px-1.5 text-[10px] font-bold ${tintClasses[tint]}`}
              >
                {qualityBadgeLabel(c.qualityStatus, c.qualityScore, t)}
              </span>
            ) : null}
          </div>
          {c.analysisSummary ? <div className="line-clamp-2 text-xs text-ink-soft">{c.analysisSummary}</div> : null}
          {c.qualityStatus && c.qualityReviewRequired === true ? (
            <div data-testid="native-output-quality-review" className="text-[11px] font-semibold text-warn">
              {t(T.reviewRequired)}
            </div>
          ) : null}
        </InlineCardFrame>
      );
    }
    case 'SOURCE': {
      const c = card as Extract<MessageCard, { type: 'SOURCE' }>;
      const run = (action: 'summarize' | 'save') => {
        if (c.sourceId) runSource(c.sourceId, action, c.sourceTitle, c.sourceUrl);
      };
      return (
        <InlineCardFrame
          title={t(T.source)}
          tone="neutral"
          compact={compact}
          actions={
            <>
              <InlineCardAction label={t(T.summarize)} onAction={() => run('summarize')} />
              <InlineCardAction label={t(T.save)} onAction={() => run('save')} />
            </>
          }
        >
          <div className="truncate text-sm font-semibold text-ink">{c.sourceTitle || c.sourceId || t(T.source)}</div>
          {c.sourceUrl ? <div className="truncate text-[11px] text-ink-mute">{c.sourceUrl}</div> : null}
        </InlineCardFrame>
      );
    }
    case 'HANDOFF': {
      const c = card as Extract<MessageCard, { type: 'HANDOFF' }>;
      return (
        <InlineCardFrame title={t(T.handoff)} tone="brand" compact={compact}>
          <div className="text-sm text-ink">
            <strong>{c.fromAgent || 'AI'}</strong>
            {' → '}
            <strong>{c.toAgent || t(T.nextAi)}</strong>
          </div>
          {c.reason ? <div className="line-clamp-2 text-xs text-ink-soft">{c.reason}</div> : null}
        </InlineCardFrame>
      );
    }
    case 'PLAN':
    case 'PROPOSAL': {
      const c = card as Extract<MessageCard, { type: 'PLAN' }>;
      return (
        <InlineCardFrame title={t(T.plan)} tone="neutral" compact={compact}>
          <div className="line-clamp-4 whitespace-pre-line text-sm text-ink">{c.proposalText}</div>
        </InlineCardFrame>
      );
    }
    default:
      return null;
  }
}
