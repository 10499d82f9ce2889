// One node of the workflow editor: kind badge, label field, type selection, remove button, and
// under them the AI selection or the tick list of human assignees.
import type { WorkflowNode } from '../../api';
import { splitBilingualLabel, useTexts, workflowTexts as T } from '../../store';
import type { EditorContext } from './editor';

export interface WorkflowNodeCardProps {
  node: WorkflowNode;
  context: EditorContext;
  /** The agent id the node's key maps to, if any. */
  agentId: string | undefined;
  canRemove: boolean;
  onRename: (label: string) => void;
  onType: (type: 'AI' | 'HUMAN_GATE') => void;
  onPickAgent: (agentId: string) => void;
  onToggleHuman: (memberId: string) => void;
  onRemove: () => void;
}

export function WorkflowNodeCard(props: WorkflowNodeCardProps) {
  const { node, context, agentId, canRemove } = props;
  const t = useTexts();
  const { locale } = context;
  const human = node.type === 'HUMAN_GATE';
  const split = (text: string) => splitBilingualLabel(text, locale);
  const ticked = new Set(node.targetUserIds ?? []);
  // A key that maps to an agent no longer in the chat shows as the empty choice.
  const selected = agentId && context.agents.some((agent) => agent.agentId === agentId) ? agentId : '';

  return (
    <div
      data-testid="native-workflow-node"
      data-node-key={node.key}
      data-node-type={node.type}
      className={`rounded-xl border p-3 ${human ? 'border-warn/40 bg-warn/5' : 'border-brand/30 bg-brand-tint/40'}`}
    >
      <div className="flex items-center gap-2">
        <span
          className={`flex h-7 min-w-7 shrink-0 items-center justify-center rounded-md px-1 text-xs font-bold text-white ${human ? 'bg-warn' : 'bg-brand'}`}
        >
          {human ? '人' : 'AI'}
        </span>
        <input
          data-testid="native-workflow-node-label"
          aria-label={t(T.nodeLabel)}
          className="min-w-0 flex-1 rounded-md border border-line bg-surface px-2 py-1 text-sm text-ink outline-none focus:border-brand"
          value={node.label ?? ''}
          onChange={(event) => props.onRename(event.target.value)}
        />
        <select
          data-testid="native-workflow-node-type"
          aria-label={t(T.nodeType)}
          className="shrink-0 rounded-md border border-line bg-surface px-1 py-1 text-sm text-ink dark:[color-scheme:dark]"
          value={human ? 'HUMAN_GATE' : 'AI'}
          onChange={(event) => props.onType(event.target.value === 'HUMAN_GATE' ? 'HUMAN_GATE' : 'AI')}
        >
          <option value="AI">{t(T.typeAi)}</option>
          <option value="HUMAN_GATE">{t(T.typeHuman)}</option>
        </select>
        <button
          type="button"
          data-testid="native-workflow-node-remove"
          aria-label={t(T.removeNode)}
          title={t(T.removeNode)}
          disabled={!canRemove}
          className="flex h-7 w-7 shrink-0 items-center justify-center rounded-md text-lg text-ink-mute hover:bg-surface-soft hover:text-danger disabled:opacity-40"
          onClick={props.onRemove}
        >
          ×
        </button>
      </div>
      {human ? (
        <fieldset data-testid="native-workflow-human-assignees" className="mt-2">
          <legend className="mb-1 text-[11px] font-semibold text-warn">{t(T.needsHuman)}</legend>
          <div className="flex flex-col gap-1">
            {context.humans.map((candidate) => (
              <label
                key={candidate.id}
                data-testid="native-workflow-human-assignee"
                data-member-id={candidate.id}
                className="flex items-center gap-2 text-sm text-ink"
              >
                <input
                  type="checkbox"
                  checked={ticked.has(candidate.id)}
                  onChange={() => props.onToggleHuman(candidate.id)}
                />
                <span className="min-w-0 truncate">{split(candidate.name)}</span>
                {candidate.role ? (
                  <span className="truncate text-xs text-ink-mute">{split(candidate.role)}</span>
                ) : null}
              </label>
            ))}
          </div>
        </fieldset>
      ) : (
        <select
          data-testid="native-workflow-node-ai-select"
          aria-label={t(T.pickAi)}
          className="mt-2 w-full rounded-md border border-line bg-surface px-2 py-1 text-sm text-ink dark:[color-scheme:dark]"
          value={selected}
          onChange={(event) => props.onPickAgent(event.target.value)}
        >
          <option value="">{t(T.pickAi)}</option>
          {context.agents.map((agent) => (
            <option key={agent.agentId} value={agent.agentId}>
              {`${split(agent.name)} · ${split(agent.lastGrowth || t(T.aiTeammate))}`}
            </option>
          ))}
        </select>
      )}
    </div>
  );
}
