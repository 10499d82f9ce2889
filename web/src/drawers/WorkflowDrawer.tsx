// The current chat's workflow of AI and human-gate nodes: edited here, validated, saved whole, or
// initialised from the recommended collaboration template of the chat's profession.
import { useEffect, useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { agentQueries, backendApi, describeError, queryRoots, sessionQueries, workspaceQueries } from '../api';
import type { WorkflowConfig, WorkflowDraft } from '../api';
import { useAppStore, useLocale, useTexts, workflowCounted as C, workflowTexts as T } from '../store';
import { NoticeBox } from '../shared/ui';
import { useWrite } from '../shared/useWrite';
import { DrawerShell } from './DrawerShell';
import {
  addNode,
  changeNodeType,
  humanCandidates,
  loadEditor,
  pickAgent,
  recommendedWorkflowTemplate,
  removeNode,
  renameNode,
  routingText,
  saveBody,
  toggleHuman,
  validationWarning,
} from './workflow/editor';
import type { EditorContext, EditorState } from './workflow/editor';
import { WorkflowNodeCard } from './workflow/WorkflowNodeCard';

export function WorkflowDrawer() {
  const open = useAppStore((s) => s.openDrawer === 'workflow');
  const base = useAppStore((s) => s.backendUrl);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const projectId = useAppStore((s) => s.currentProjectId);
  const setOpenDrawer = useAppStore((s) => s.setOpenDrawer);
  const locale = useLocale();
  const t = useTexts();

  const home = useQuery({ ...workspaceQueries.home(base), enabled: open }).data;
  const workflow = useQuery({ ...sessionQueries.workflow(base, sessionId), enabled: open && Boolean(sessionId) });
  const agentList = useQuery({ ...agentQueries.board(base, sessionId), enabled: open && Boolean(sessionId) }).data;
  const memberList = useQuery({ ...workspaceQueries.members(base), enabled: open }).data;

  const config: WorkflowConfig | undefined = workflow.data;
  const context: EditorContext = useMemo(
    () => ({ agents: agentList ?? [], humans: humanCandidates(memberList, locale), locale }),
    [agentList, memberList, locale],
  );

  const [editor, setEditor] = useState<EditorState>(() => loadEditor(undefined, context));
  const [dirty, setDirty] = useState(false);

  // Rebuilt from what has arrived until the first edit; closing forgets unsaved edits.
  useEffect(() => {
    if (!open) {
      setDirty(false);
      return;
    }
    if (!dirty) setEditor(loadEditor(config, context));
  }, [open, dirty, config, context]);

  const edit = (change: (state: EditorState) => EditorState) => {
    setEditor((state) => change(state));
    setDirty(true);
  };

  const chatProjectId = home?.sessions.find((session) => session.id === sessionId)?.projectId ?? projectId;
  const profession = home?.projects.find((project) => project.id === chatProjectId)?.professionId;
  const template = recommendedWorkflowTemplate(profession);

  const close = () => setOpenDrawer(null);
  const initialise = useWrite({
    send: ({ chat, recommended }: { chat: string; recommended: string }) =>
      backendApi.applyRecommendedWorkflow(base, chat, recommended),
    refresh: () => [queryRoots.nativeWorkflow, queryRoots.agentBoard, queryRoots.workspaceHome],
    success: () => t(T.initialized),
    after: () => setDirty(false),
    failure: (failure) => t(T.initFailed) + describeError(failure),
  });

  const save = useWrite({
    send: ({ chat, body }: { chat: string; body: WorkflowDraft }) => backendApi.saveSessionWorkflow(base, chat, body),
    refresh: () => [
      queryRoots.nativeWorkflow,
      queryRoots.agentBoard,
      queryRoots.workspaceHome,
      queryRoots.approvals,
      queryRoots.notifications,
    ],
    success: () => t(T.saved),
    after: () => {
      setDirty(false);
      close();
    },
    failure: (failure) => t(T.saveFailed) + describeError(failure),
  });

  const warning = validationWarning(editor, locale);
  // Save waits for the stored workflow: a save after a slow or failed read would replace it with the starter.
  const canSave = workflow.isSuccess && !warning && editor.nodes.length > 0 && !save.busy;

  const onInitialise = () => {
    if (sessionId) void initialise.run({ chat: sessionId, recommended: template });
  };
  const onSave = () => {
    if (sessionId && canSave) void save.run({ chat: sessionId, body: saveBody(editor, config) });
  };

  return (
    <DrawerShell drawerKey="workflow">
      <div
        data-testid="native-workflow-drawer"
        data-session-id={sessionId ?? ''}
        className="flex min-h-full flex-col gap-3"
      >
        {!sessionId ? (
          <NoticeBox text={t(T.noChat)} />
        ) : (
          <>
            <section className="rounded-xl border border-line bg-surface-soft p-3">
              <h3 className="text-[11px] font-semibold uppercase tracking-wide text-ink-mute">{t(T.routingHeading)}</h3>
              <p
                data-testid="native-workflow-default-route"
                className="mt-1 break-words text-sm font-semibold text-ink"
              >
                {routingText(editor, config, context)}
              </p>
              <p className="mt-1 text-[11px] leading-snug text-ink-mute">{t(T.routingNote)}</p>
            </section>
            <button
              type="button"
              data-testid="native-workflow-init"
              disabled={initialise.busy}
              className="rounded-lg border border-brand/40 bg-brand-tint px-3 py-2 text-left text-sm font-medium text-brand disabled:opacity-60"
              onClick={onInitialise}
            >
              {initialise.busy ? t(T.initializing) : t(C.recommendedButton(template))}
            </button>
            {workflow.isPending ? <NoticeBox text={t(T.loading)} /> : null}
            {workflow.isError ? <NoticeBox text={t(T.loadFailed)} danger /> : null}
            <ol className="flex flex-col">
              {editor.nodes.map((node, index) => (
                <li key={node.key} className="flex flex-col">
                  {index > 0 ? (
                    <span className="py-1 text-center text-ink-mute" aria-hidden>
                      ↓
                    </span>
                  ) : null}
                  <WorkflowNodeCard
                    node={node}
                    context={context}
                    canRemove={editor.nodes.length > 1}
                    onRename={(label) => edit((state) => renameNode(state, node.key, label, context))}
                    onType={(type) => edit((state) => changeNodeType(state, node.key, type, context))}
                    onPickAgent={(agentId) => edit((state) => pickAgent(state, node.key, agentId))}
                    onToggleHuman={(memberId) => edit((state) => toggleHuman(state, node.key, memberId, context))}
                    onRemove={() => edit((state) => removeNode(state, node.key))}
                    agentId={node.agentKey ? editor.map[node.agentKey] : undefined}
                  />
                </li>
              ))}
            </ol>
            <div className="grid grid-cols-2 gap-2">
              <button
                type="button"
                data-testid="native-workflow-add-ai"
                className="rounded-lg border border-dashed border-brand/50 px-3 py-2 text-sm text-brand hover:bg-brand-tint"
                onClick={() => edit((state) => addNode(state, 'AI', context))}
              >
                {t(T.addAi)}
              </button>
              <button
                type="button"
                data-testid="native-workflow-add-human"
                className="rounded-lg border border-dashed border-warn/60 px-3 py-2 text-sm text-warn hover:bg-warn/10"
                onClick={() => edit((state) => addNode(state, 'HUMAN_GATE', context))}
              >
                {t(T.addHuman)}
              </button>
            </div>
            {warning ? (
              <p
                data-testid="native-workflow-save-warning"
                role="status"
                className="rounded-lg border border-warn/40 bg-warn/10 px-3 py-2 text-xs text-warn"
              >
                {warning}
              </p>
            ) : null}
            <div className="sticky -bottom-5 -mx-5 -mb-5 mt-auto flex justify-end gap-2 border-t border-line bg-surface px-5 py-3">
              <button
                type="button"
                className="rounded-lg border border-line bg-surface-soft px-4 py-2 text-sm text-ink"
                onClick={close}
              >
                {t(T.cancel)}
              </button>
              <button
                type="button"
                data-testid="native-workflow-save"
                disabled={!canSave}
                className="rounded-lg bg-brand px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
                onClick={onSave}
              >
                {save.busy ? t(T.saving) : t(T.save)}
              </button>
            </div>
          </>
        )}
      </div>
    </DrawerShell>
  );
}
