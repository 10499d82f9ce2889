// Settings of one chat: members, memory, outputs, workflow, report style, governance, name, pin,
// archive and leave. Every change is one PATCH of the session; drawers open on the Chats page.
import { useState } from 'react';
import type { ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNavigate, useParams } from 'react-router-dom';
import {
  agentQueries,
  artifactQueries,
  backendApi,
  memoryQueries,
  professionTeams,
  queryRoots,
  sessionQueries,
  workspaceQueries,
} from '../api';
import type { SessionPatch } from '../api';
import type { BilingualText, DrawerKey } from '../store';
import { groupInfoCounts as counts, groupInfoTexts as T, useAppStore, useTexts } from '../store';
import { governanceLabel, nextGovernanceLevel, nextReportPolicy, reportPolicyLabel } from './groupInfo/cycles';
import { GroupInfoRow } from './groupInfo/GroupInfoRow';
import { ConfirmDialog, RenameDialog } from './groupInfo/dialogs';
import { BackHeaderPage } from '../shared/ui';
import { useWrite, type WriteOutcome } from '../shared/useWrite';
import { useWriteMarker } from '../shared/writeMarker';
import type { Confirmation } from './groupInfo/dialogs';

type ChangeKey = 'rename' | 'report' | 'governance' | 'pin' | 'archive' | 'leave';

interface Change {
  chat: string;
  patch: SessionPatch;
  success: BilingualText;
  key: ChangeKey;
}

function localDate(value: string | undefined): string | undefined {
  if (!value) return undefined;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? undefined : date.toLocaleDateString();
}

export function GroupInfoPage() {
  const { id = '' } = useParams();
  const base = useAppStore((s) => s.backendUrl);
  const projectId = useAppStore((s) => s.currentProjectId);
  const setOpenDrawer = useAppStore((s) => s.setOpenDrawer);
  const setCurrent = useAppStore((s) => s.setCurrent);
  const t = useTexts();
  const navigate = useNavigate();

  const [renameText, setRenameText] = useState<string | null>(null);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const change = useWriteMarker<ChangeKey>();

  const settings = useQuery({ ...sessionQueries.settings(base, id), enabled: id !== '' }).data;
  const agents = useQuery({ ...agentQueries.boardBySession(base, id), enabled: id !== '' }).data ?? [];
  const home = useQuery(workspaceQueries.homeShared(base)).data;
  // Keys of their own beside the drawers' lists (one more element), so the always-mounted memory
  // and outputs drawers never show the counts' answers.
  const memory = useQuery({ ...memoryQueries.itemsTotal(base, projectId), enabled: Boolean(projectId) }).data;
  const outputs = useQuery({
    ...artifactQueries.groupCount(base, id, projectId),
    enabled: id !== '' || Boolean(projectId),
  }).data;

  const project = home?.projects.find((candidate) => candidate.id === projectId);
  const preset = project ? professionTeams[project.professionId] : undefined;
  const name = settings?.name || t(T.fallbackName);
  const drawerProject = settings?.projectId || projectId || project?.id || null;

  const openDrawer = (key: DrawerKey) => {
    if (drawerProject || id) setCurrent({ projectId: drawerProject, sessionId: id || null });
    setOpenDrawer(key);
    navigate('/chats');
  };

  // The rows stay enabled while a change runs, each press sending its own; rename, archive and leave go out once.
  const update = useWrite({
    marker: { on: change, of: ({ key }: Change) => key },
    again: ({ key }) => key === 'report' || key === 'governance' || key === 'pin',
    send: ({ chat, patch }: Change) => backendApi.updateSession(base, chat, patch),
    refresh: (_answer, { chat }) => [
      queryRoots.workspaceHome,
      sessionQueries.settings(base, chat).queryKey,
      agentQueries.boardBySession(base, chat).queryKey,
      queryRoots.notifications,
    ],
    success: (_answer, { success }) => t(success),
    after: (_answer, { patch }) => {
      if (patch.status === 'ARCHIVED' || patch.status === 'DELETED') navigate('/chats');
    },
    failure: () => t(T.updateFailed),
  });

  /** Resolves when the change has ended, whether it succeeded or not, or at once when it was refused. */
  const runChange = (patch: SessionPatch, success: BilingualText, key: ChangeKey): Promise<WriteOutcome> =>
    id ? update.run({ chat: id, patch, success, key }) : Promise.resolve('refused');

  const saveRename = async () => {
    const next = (renameText ?? '').trim();
    if (!next || next === name) {
      setRenameText(null);
      return;
    }
    // A second press while the rename runs leaves the dialog to the first.
    if ((await runChange({ title: next }, T.renamed, 'rename')) !== 'refused') setRenameText(null);
  };

  const confirm = (kind: Confirmation) => {
    setConfirmation(null);
    if (kind === 'archive') void runChange({ status: 'ARCHIVED' }, T.archived, 'archive');
    else void runChange({ status: 'DELETED' }, T.left, 'leave');
  };

  const pinned = settings?.pinned === true;
  const subtitle = settings?.type === 'GROUP' ? t(counts.aiMembers(settings.memberCount)) : t(T.directMessage);
  const created = localDate(settings?.createdAt);

  return (
    <BackHeaderPage testId="native-group-info-page" title={t(T.heading)} backLabel={t(T.back)}>
      <div className="flex flex-col items-center gap-2 px-4 py-6 text-center">
        <div className="flex h-20 w-20 items-center justify-center rounded-2xl bg-brand-tint text-4xl" aria-hidden>
          {preset?.icon ?? '💬'}
        </div>
        <h2 data-testid="group-info-title" className="max-w-full break-words text-lg font-semibold text-ink">
          {name}
        </h2>
        <p className="text-sm text-ink-mute">{subtitle}</p>
      </div>

      <section className="mx-3 mb-3 rounded-xl border border-line bg-surface p-3">
        <h3 className="mb-2 text-xs font-semibold uppercase tracking-wide text-ink-mute">{t(T.members)}</h3>
        <div className="grid grid-cols-5 gap-2">
          {(preset?.members ?? []).map((member) => {
            const busy = agents.some((agent) => agent.agentId === member.id && agent.state !== 'idle');
            return (
              <button
                key={member.id}
                type="button"
                data-testid="group-info-member"
                data-member-id={member.id}
                className="flex min-w-0 flex-col items-center gap-1 rounded-lg p-1 hover:bg-surface-soft"
                onClick={() => navigate(`/team/${member.id}`)}
              >
                <span className="relative flex h-11 w-11 items-center justify-center rounded-full bg-brand-tint font-semibold text-brand">
                  {member.avatar}
                  {busy ? (
                    <span
                      data-testid="group-info-member-running"
                      className="absolute -right-0.5 -top-0.5 h-2.5 w-2.5 pulse-soft rounded-full bg-brand"
                    />
                  ) : null}
                </span>
                <span className="w-full truncate text-xs text-ink">{member.name}</span>
              </button>
            );
          })}
          <button
            type="button"
            data-testid="group-info-add-ai"
            aria-label={t(T.viewAllMembers)}
            className="flex min-w-0 flex-col items-center gap-1 rounded-lg p-1 hover:bg-surface-soft"
            onClick={() => openDrawer('members')}
          >
            <span className="flex h-11 w-11 items-center justify-center rounded-full border border-dashed border-line text-xl text-ink-mute">
              +
            </span>
            <span className="w-full truncate text-xs text-ink-mute">{t(T.add)}</span>
          </button>
        </div>
      </section>

      <RowGroup>
        <GroupInfoRow
          icon="🧠"
          label={t(T.memory)}
          value={t(counts.memoryItems(memory?.summary?.total ?? 0))}
          onPress={() => openDrawer('memory')}
          testId="group-info-memory"
        />
        <GroupInfoRow
          icon="📂"
          label={t(T.artifacts)}
          value={t(counts.outputs(outputs?.length ?? 0))}
          onPress={() => openDrawer('artifacts')}
          testId="group-info-artifacts"
        />
        <GroupInfoRow
          icon="🔀"
          label={t(T.workflow)}
          value={t(T.workflowValue)}
          onPress={() => openDrawer('workflow')}
          testId="group-info-workflow"
        />
      </RowGroup>
      <RowGroup>
        <GroupInfoRow
          icon="📢"
          label={t(T.reportPolicy)}
          value={t(reportPolicyLabel(settings?.reportPolicy))}
          onPress={() =>
            void runChange({ reportPolicy: nextReportPolicy(settings?.reportPolicy) }, T.reportUpdated, 'report')
          }
          testId="group-info-report-policy"
        />
        <GroupInfoRow
          icon="🛡"
          label={t(T.governance)}
          value={t(governanceLabel(settings?.governanceLevel))}
          onPress={() =>
            void runChange(
              { governanceLevel: nextGovernanceLevel(settings?.governanceLevel) },
              T.governanceUpdated,
              'governance',
            )
          }
          testId="group-info-governance-level"
        />
        <GroupInfoRow
          icon="🔔"
          label={t(T.notifications)}
          value={t(T.notificationsValue)}
          onPress={() => openDrawer('notifications')}
          testId="group-info-notifications"
        />
      </RowGroup>
      <RowGroup>
        <GroupInfoRow icon="✎" label={t(T.rename)} onPress={() => setRenameText(name)} testId="group-info-rename" />
        <GroupInfoRow
          icon="📌"
          label={t(T.pin)}
          value={t(pinned ? T.on : T.off)}
          onPress={() => void runChange({ pinned: !pinned }, pinned ? T.unpinned : T.pinned, 'pin')}
          testId="group-info-pin"
        />
      </RowGroup>
      <RowGroup>
        <GroupInfoRow
          icon="🗄"
          label={t(T.archive)}
          danger
          onPress={() => setConfirmation('archive')}
          testId="group-info-archive"
        />
        <GroupInfoRow
          icon="↗"
          label={t(T.leave)}
          danger
          onPress={() => setConfirmation('leave')}
          testId="group-info-leave"
        />
      </RowGroup>

      <p className="px-4 py-4 text-center text-xs text-ink-mute" data-testid="group-info-created">
        {t(T.createdOn)}
        {created ?? t(T.noDate)}
      </p>

      {renameText !== null ? (
        <RenameDialog
          value={renameText}
          saving={change.marker === 'rename'}
          onChange={setRenameText}
          onSave={() => void saveRename()}
          onCancel={() => setRenameText(null)}
        />
      ) : null}
      {confirmation ? (
        <ConfirmDialog
          kind={confirmation}
          onConfirm={() => confirm(confirmation)}
          onCancel={() => setConfirmation(null)}
        />
      ) : null}
    </BackHeaderPage>
  );
}

function RowGroup({ children }: { children: ReactNode }) {
  return (
    <div className="mx-3 mb-3 overflow-hidden rounded-xl border border-line bg-surface [&>*+*]:border-t [&>*+*]:border-line">
      {children}
    </div>
  );
}
