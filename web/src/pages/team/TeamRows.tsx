// Rows of the AI team page: an avatar, the card text and the row's buttons.
import type { ReactNode } from 'react';
import { professionTeamList, type CatalogAgent, type SessionAgent, type WorkspaceMember } from '../../api';
import { splitBilingualLabel, textFor, useLocale, useTexts } from '../../store';
import { teamTexts as T } from '../../store/texts/team';
import { agentProfileId, catalogLabel, catalogSummary, normalizeName, sourceAgentIdOf } from './library';

export function AgentAvatar({ text, active }: { text: string; active?: boolean }) {
  return (
    <span
      aria-hidden="true"
      className="relative flex h-11 w-11 shrink-0 items-center justify-center rounded-full bg-brand-tint text-base font-semibold text-brand-dark"
    >
      {(Array.from(text.trim())[0] ?? '?').toUpperCase()}
      {active ? (
        <span className="pulse-soft absolute -right-0.5 -top-0.5 h-3 w-3 rounded-full border-2 border-surface bg-brand" />
      ) : null}
    </span>
  );
}

interface CardTextProps {
  name: string;
  role: string;
  badges?: ReactNode;
  summary?: string;
  task?: string;
}

export function AgentCardText({ name, role, badges, summary, task }: CardTextProps) {
  const locale = useLocale();
  return (
    <span className="min-w-0 flex-1 text-left">
      <span className="flex flex-wrap items-center gap-1.5">
        <span className="truncate text-sm font-semibold text-ink">{name}</span>
        {badges}
      </span>
      <span className="block truncate text-xs text-ink-mute">{role}</span>
      {summary ? (
        <span className="block truncate text-xs text-ink-soft">{splitBilingualLabel(summary, locale)}</span>
      ) : null}
      {task ? <span className="block truncate text-xs text-brand">{splitBilingualLabel(task, locale)}</span> : null}
    </span>
  );
}

function Badge({ children }: { children: ReactNode }) {
  return (
    <span className="rounded-full bg-surface-soft px-2 py-0.5 text-[11px] font-medium text-ink-mute">{children}</span>
  );
}

interface RowButtonProps {
  testId: string;
  label: string;
  disabled?: boolean;
  onClick: () => void;
  tone?: 'plain' | 'brand' | 'danger';
}

export function RowButton({ testId, label, disabled, onClick, tone = 'plain' }: RowButtonProps) {
  const tones = {
    plain: 'border-line text-ink hover:bg-surface-soft',
    brand: 'border-brand bg-brand text-white hover:bg-brand-dark',
    danger: 'border-line text-danger hover:bg-surface-soft',
  };
  return (
    <button
      type="button"
      data-testid={testId}
      disabled={disabled}
      onClick={onClick}
      className={`shrink-0 rounded-lg border px-2.5 py-1 text-xs font-medium disabled:cursor-not-allowed disabled:opacity-50 ${tones[tone]}`}
    >
      {label}
    </button>
  );
}

const rowClass =
  'flex flex-wrap items-center gap-3 rounded-2xl border border-line bg-surface px-3 py-2.5 sm:flex-nowrap';
const buttonsClass = 'ml-auto flex shrink-0 items-center gap-1.5';

interface BoardRowProps {
  agent: SessionAgent;
  busy: string | null;
  removeLocked: boolean;
  onProfile: (agent: SessionAgent) => void;
  onDirect: (agent: SessionAgent) => void;
  onTask: (agent: SessionAgent) => void;
  onRemove: (agent: SessionAgent) => void;
}

export function BoardAgentRow({ agent, busy, removeLocked, onProfile, onDirect, onTask, onRemove }: BoardRowProps) {
  const t = useTexts();
  const locale = useLocale();
  const removing = busy === `remove:${agent.agentId}`;
  return (
    <li
      data-testid="native-current-agent"
      data-agent-id={agent.agentId}
      data-agent-name={agent.name}
      data-source-agent-id={agent.sourceAgentId ?? ''}
      data-session-id={agent.sessionId ?? ''}
      className={rowClass}
    >
      <button
        type="button"
        data-testid="native-team-board-profile"
        onClick={() => onProfile(agent)}
        className="flex min-w-0 flex-1 basis-48 items-center gap-3 rounded-xl text-left"
      >
        <AgentAvatar text={agent.avatar || agent.name} active={agent.state !== 'idle'} />
        <AgentCardText
          name={agent.name}
          role={splitBilingualLabel(agent.lastGrowth, locale) || t(T.aiTeammate)}
          summary={agent.lastGrowth ? `✦ ${agent.lastGrowth}` : undefined}
          task={agent.currentTaskTitle}
        />
      </button>
      <span className={buttonsClass}>
        <RowButton
          testId="native-team-board-dm"
          label={t(T.dm)}
          disabled={busy === `dm:${agentProfileId(agent)}`}
          onClick={() => onDirect(agent)}
        />
        <RowButton testId="native-team-board-task" label={t(T.task)} tone="brand" onClick={() => onTask(agent)} />
        <RowButton
          testId="native-team-board-remove"
          label={t(removing ? T.removing : T.remove)}
          tone="danger"
          disabled={removeLocked || removing}
          onClick={() => onRemove(agent)}
        />
      </span>
    </li>
  );
}

interface MemberRowProps {
  member: WorkspaceMember;
  busy: string | null;
  onAdd: (member: WorkspaceMember) => void;
  onDirect: (member: WorkspaceMember) => void;
  onTask: (member: WorkspaceMember) => void;
}

export function WorkspaceMemberRow({ member, busy, onAdd, onDirect, onTask }: MemberRowProps) {
  const t = useTexts();
  const name = member.name ?? '';
  const id = member.id ?? '';
  return (
    <li
      data-testid="native-workspace-member"
      data-member-id={id}
      data-member-name={name}
      data-source-agent-id={sourceAgentIdOf(member)}
      className={rowClass}
    >
      <span className="flex min-w-0 flex-1 basis-48 items-center gap-3">
        <AgentAvatar text={name} />
        <AgentCardText name={name} role={member.role || t(T.aiTeammate)} summary={t(T.fromAnotherGroup)} />
      </span>
      <span className={buttonsClass}>
        <RowButton
          testId="native-workspace-member-add"
          label={t(T.addToGroup)}
          disabled={busy === `member-add:${id}`}
          onClick={() => onAdd(member)}
        />
        <RowButton
          testId="native-workspace-member-dm"
          label={t(T.dm)}
          disabled={busy === `member-dm:${id}`}
          onClick={() => onDirect(member)}
        />
        <RowButton
          testId="native-workspace-member-task"
          label={t(T.task)}
          tone="brand"
          disabled={busy === `member-task:${id}`}
          onClick={() => onTask(member)}
        />
      </span>
    </li>
  );
}

interface CatalogRowProps {
  entry: CatalogAgent;
  inChat: boolean;
  busy: string | null;
  onAdd: (entry: CatalogAgent) => void;
  onDirect: (entry: CatalogAgent) => void;
  onTask: (entry: CatalogAgent) => void;
}

export function CatalogAgentRow({ entry, inChat, busy, onAdd, onDirect, onTask }: CatalogRowProps) {
  const t = useTexts();
  const locale = useLocale();
  const id = entry.id ?? '';
  const name = entry.agentName ?? '';
  return (
    <li data-testid="native-catalog-agent" data-agent-id={id} data-agent-name={name} className={rowClass}>
      <span className="flex min-w-0 flex-1 basis-48 items-center gap-3">
        <AgentAvatar text={name} />
        <AgentCardText
          name={name}
          role={catalogLabel(entry, locale)}
          summary={catalogSummary(entry, locale)}
          badges={
            <>
              {inChat ? <Badge>{t(T.inChatBadge)}</Badge> : null}
              {entry.humanReviewRequired ? <Badge>{t(T.review)}</Badge> : null}
            </>
          }
        />
      </span>
      <span className={buttonsClass}>
        <RowButton
          testId="native-catalog-agent-add"
          label={t(inChat ? T.inChatButton : T.addToGroup)}
          disabled={inChat || busy === `add:${id}`}
          onClick={() => onAdd(entry)}
        />
        <RowButton
          testId="native-catalog-agent-dm"
          label={t(T.dm)}
          disabled={busy === `dm:${id}`}
          onClick={() => onDirect(entry)}
        />
        <RowButton
          testId="native-catalog-agent-task"
          label={t(T.task)}
          tone="brand"
          disabled={busy === `task:${id}`}
          onClick={() => onTask(entry)}
        />
      </span>
    </li>
  );
}

interface PresetBoardsProps {
  board: readonly SessionAgent[];
  onOpen: (memberId: string) => void;
}

/** The profession teams, shown while the catalogue has nothing to offer. */
export function PresetTeamBoards({ board, onOpen }: PresetBoardsProps) {
  const locale = useLocale();
  const byName = new Map<string, SessionAgent>();
  for (const agent of board) {
    const key = normalizeName(agent.name);
    if (!byName.has(key)) byName.set(key, agent);
  }
  return (
    <div data-testid="native-team-preset-boards" className="space-y-4">
      {professionTeamList.map((team) => (
        <section key={team.id} data-profession-id={team.id} className="space-y-2">
          <h2 className="text-sm font-semibold text-ink">
            <span aria-hidden="true">{team.icon}</span>{' '}
            {textFor({ en: team.label.en, zh: team.label.zh || team.label.en }, locale)}
          </h2>
          <ul className="space-y-1.5">
            {team.members.map((member) => {
              const agent = byName.get(normalizeName(member.name));
              return (
                <li key={member.id}>
                  <button
                    type="button"
                    data-testid="native-team-preset-member"
                    data-member-id={member.id}
                    onClick={() => onOpen(member.id)}
                    className="flex w-full items-center gap-3 rounded-2xl border border-line bg-surface px-3 py-2 text-left hover:bg-surface-soft"
                  >
                    <AgentAvatar text={member.avatar} active={agent ? agent.state !== 'idle' : false} />
                    <AgentCardText
                      name={member.name}
                      role={textFor({ en: member.role.en, zh: member.role.zh || member.role.en }, locale)}
                      summary={agent?.lastGrowth ? `✦ ${agent.lastGrowth}` : undefined}
                      task={agent?.currentTaskTitle}
                    />
                    <span aria-hidden="true" className="text-lg text-ink-mute">
                      ›
                    </span>
                  </button>
                </li>
              );
            })}
          </ul>
        </section>
      ))}
    </div>
  );
}
