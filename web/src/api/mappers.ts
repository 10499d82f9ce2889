// Pure mappers from service records to view records.
import { normalizeBackendUrl } from './core';
import { detectProfession } from './presets';
import type { ServiceSessionAgent, SessionAgent } from './records/agents';
import type { Artifact, ServiceArtifact } from './records/artifacts';
import type { Loose } from './records/loose';
import {
  memoryTypes,
  type MemoryApprovalStatus,
  type MemoryItem,
  type MemorySource,
  type MemorySummary,
  type MemoryType,
  type ServiceMemoryItem,
} from './records/memory';
import type {
  Project,
  ReportPolicy,
  ServiceProject,
  ServiceSession,
  Session,
  SessionSettings,
} from './records/sessions';
import type {
  Handoff,
  ServiceHandoff,
  ServiceTask,
  ServiceTrace,
  Task,
  TaskStatus,
  Trace,
  TraceType,
} from './records/tasks';
import type { ServiceTemplate, Template } from './records/templates';

/** Current time as ISO 8601 text in UTC with milliseconds. */
export function nowIso(): string {
  return new Date().toISOString();
}

/** Empty means absent, null, "", 0 or false. */
export function isEmptyValue(value: unknown): boolean {
  return value === undefined || value === null || value === '' || value === 0 || value === false;
}

/** A, else B: the first value that is not empty. */
export function orElse<T>(...values: unknown[]): T | undefined {
  for (const value of values) if (!isEmptyValue(value)) return value as T;
  return undefined;
}

function text(...values: unknown[]): string | undefined {
  const value = orElse<unknown>(...values);
  return value === undefined ? undefined : String(value);
}

function textOrNull(...values: unknown[]): string | null {
  return text(...values) ?? null;
}

function upper(value: unknown): string {
  return value === undefined || value === null ? '' : String(value).toUpperCase();
}

function isPlainObject(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Keeps the first n UTF-16 code units. */
export function cut(value: string, n: number): string {
  return value.slice(0, n);
}

export const directPrefix = 'DM \u00B7 ';
export const directAltPrefix = 'Direct \u00B7 ';

export function toProject(project: ServiceProject): Project {
  return {
    id: project.id as string,
    professionId: detectProfession(project),
    name: text(project.name) ?? 'Varnu Team',
    createdAt: text(project.createdAt) ?? nowIso(),
  };
}

export function toSession(session: ServiceSession): Session {
  const title = text(session.title) ?? 'Team chat';
  const direct = title.startsWith(directPrefix) || title.startsWith(directAltPrefix);
  const name = title.startsWith('DM \u00B7') ? title.slice('DM \u00B7'.length).replace(/^\s+/, '') : title;
  const result: Session = {
    id: session.id as string,
    projectId: session.projectId as string,
    type: direct ? 'DIRECT' : 'GROUP',
    name,
    lastMessageAt: text(session.lastActivityAt, session.updatedAt, session.createdAt) ?? nowIso(),
    unreadCount: 0,
  };
  if (direct) {
    const memberId = text(session.defaultAgentId);
    if (memberId !== undefined) result.memberId = memberId;
  }
  return result;
}

export function normalizeReportPolicy(value: unknown): ReportPolicy {
  return value === 'always' || value === 'silent' || value === 'on_complete' ? value : 'on_complete';
}

const taskStatusMap: Record<string, TaskStatus> = {
  WAITING_APPROVAL: 'PAUSED',
  IN_PROGRESS: 'RUNNING',
  COMPLETED: 'SUCCESS',
  DONE: 'SUCCESS',
  ERROR: 'FAILED',
  QUEUED: 'QUEUED',
  RUNNING: 'RUNNING',
  BLOCKED: 'BLOCKED',
  PAUSED: 'PAUSED',
  SUCCESS: 'SUCCESS',
  FAILED: 'FAILED',
  CANCELLED: 'CANCELLED',
};

export function normalizeTaskStatus(value: unknown): TaskStatus {
  return taskStatusMap[upper(value)] ?? 'QUEUED';
}

export function toTask(task: ServiceTask, agents: ServiceSessionAgent[] = []): Task {
  const result: Task = {
    id: task.id as string,
    projectId: textOrNull(task.projectId),
    sessionId: textOrNull(task.sessionId),
    agentId: textOrNull(task.sessionAgentId, task.agentId),
    title:
      text(task.title) ?? (text(task.inputText) !== undefined ? cut(String(task.inputText), 80) : 'Workspace task'),
    status: normalizeTaskStatus(task.status),
    inputText: textOrNull(task.inputText),
    outputText: textOrNull(task.outputText),
    outputJson: orElse<unknown>(task.outputJson) ?? null,
    routeSource: textOrNull(task.routeSource),
    startedAt: textOrNull(task.startedAt),
    finishedAt: textOrNull(task.finishedAt, task.cancelledAt),
    createdAt: text(task.createdAt, task.updatedAt) ?? nowIso(),
  };
  const agent = agents.find((candidate) => candidate.id !== undefined && candidate.id === task.sessionAgentId);
  if (agent && agent.name !== undefined) result.agent = agent.name;
  const kind = text(task.workPackageKind);
  if (kind !== undefined) result.workPackageKind = kind;
  return result;
}

const traceTypeMap: Record<string, TraceType> = {
  STATUS_CHANGE: 'STATUS',
  MODEL_EXECUTION: 'THOUGHT',
  ARTIFACT_READ: 'TOOL_CALL',
  ARTIFACT_WRITE: 'TOOL_RESULT',
  CONTEXT_COMPRESSION: 'MEMORY_HIT',
  MEMORY_SYNC: 'MEMORY_HIT',
  AUDIT_SYNC: 'MEMORY_FEEDBACK',
  TOOL_CALL: 'TOOL_CALL',
  TOOL_RESULT: 'TOOL_RESULT',
  TOOL_ERROR: 'TOOL_ERROR',
  APPROVAL_REQUEST: 'APPROVAL_REQUEST',
  APPROVAL_RESULT: 'APPROVAL_RESULT',
  MEMORY_HIT: 'MEMORY_HIT',
  MEMORY_FEEDBACK: 'MEMORY_FEEDBACK',
};

export function normalizeTraceType(traceType: unknown, status?: unknown): TraceType {
  const type = upper(traceType);
  if (type === 'ACTION_APPROVAL') return upper(status) === 'PENDING' ? 'APPROVAL_REQUEST' : 'APPROVAL_RESULT';
  return traceTypeMap[type] ?? 'NOTE';
}

export function traceContent(trace: ServiceTrace): string {
  const metadata = isPlainObject(trace.metadata) ? trace.metadata : {};
  const parts: unknown[] = [trace.outputSummary, trace.inputSummary, trace.errorMessage];
  if (typeof metadata.outputPreview === 'string') parts.push(metadata.outputPreview);
  if (typeof metadata.inputPreview === 'string') parts.push(metadata.inputPreview);
  return parts
    .filter((part) => part !== undefined && part !== null)
    .map((part) => String(part).trim())
    .filter((part) => part !== '')
    .join('\n');
}

export function toTrace(taskId: string, trace: ServiceTrace, position: number): Trace {
  const result: Trace = {
    id: text(trace.id) ?? `${taskId}-trace-${position}`,
    taskId,
    type: normalizeTraceType(trace.traceType, trace.status),
    content: text(traceContent(trace), trace.title) ?? 'Trace recorded',
    createdAt: text(trace.createdAt, trace.updatedAt) ?? nowIso(),
  };
  const agentId = text(trace.sessionAgentId);
  if (agentId !== undefined) result.agentId = agentId;
  const title = text(trace.title, trace.toolName);
  if (title !== undefined) result.title = title;
  const toolName = text(trace.toolName);
  if (toolName !== undefined) result.toolName = toolName;
  if (!isEmptyValue(trace.metadata)) result.metadata = trace.metadata as Loose;
  return result;
}

export function toHandoff(handoff: ServiceHandoff): Handoff {
  const result: Handoff = {
    id: handoff.id as string,
    sessionId: handoff.sessionId as string,
    fromTaskId: handoff.fromTaskId as string,
    toTaskId: textOrNull(handoff.toTaskId),
    fromSessionAgentId: textOrNull(handoff.fromSessionAgentId),
    toSessionAgentId: textOrNull(handoff.toSessionAgentId),
    status: text(handoff.status) ?? 'PENDING',
    title: text(handoff.title) ?? 'AI handoff',
    instruction: textOrNull(handoff.instruction),
    contextSummary: textOrNull(handoff.contextSummary),
    payload: orElse<unknown>(handoff.payload) ?? null,
    createdAt: text(handoff.createdAt) ?? nowIso(),
  };
  const updatedAt = text(handoff.updatedAt);
  if (updatedAt !== undefined) result.updatedAt = updatedAt;
  return result;
}

export function toSessionAgent(agent: ServiceSessionAgent): SessionAgent {
  const name = text(agent.name) ?? 'AI';
  const currentTaskTitle = text(agent.currentTaskTitle);
  const result: SessionAgent = {
    agentId: agent.id as string,
    name,
    avatar: Array.from(name)[0]?.toUpperCase() ?? '',
    state: upper(agent.status) === 'RUNNING' || currentTaskTitle !== undefined ? 'running' : 'idle',
  };
  const sessionId = text(agent.sessionId);
  if (sessionId !== undefined) result.sessionId = sessionId;
  const sourceAgentId = text(agent.baseAgentId);
  if (sourceAgentId !== undefined) result.sourceAgentId = sourceAgentId;
  if (currentTaskTitle !== undefined) result.currentTaskTitle = currentTaskTitle;
  const lastGrowth = text(agent.roleTitle);
  if (lastGrowth !== undefined) result.lastGrowth = lastGrowth;
  return result;
}

export function normalizeMemoryType(value: unknown): MemoryType {
  const type = upper(value);
  return (memoryTypes as readonly string[]).includes(type) ? (type as MemoryType) : 'CUSTOM';
}

/** The value read as a number when that gives a finite number (a number, or a text holding one). */
export function finiteNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

const memorySources: readonly MemorySource[] = ['MANUAL', 'SESSION_SUMMARY', 'TASK_OUTPUT', 'ARTIFACT'];
const approvalStatuses: readonly MemoryApprovalStatus[] = ['DRAFT', 'PENDING', 'APPROVED', 'REJECTED'];

export function toMemoryItem(item: ServiceMemoryItem): MemoryItem {
  const title = text(item.title, item.summaryText, item.content) ?? 'Memory';
  const source = upper(item.sourceType) as MemorySource;
  const approval = upper(item.approvalStatus) as MemoryApprovalStatus;
  const result: MemoryItem = {
    id: item.id as string,
    projectId: item.projectId as string,
    title,
    type: normalizeMemoryType(item.memoryType),
    visibility: upper(item.visibility) === 'PRIVATE' ? 'PRIVATE' : 'PROJECT',
    summary: text(item.summaryText, item.content) ?? title,
    content: text(item.content, item.summaryText) ?? title,
    source: memorySources.includes(source) ? source : 'MANUAL',
    sourceSessionId: textOrNull(item.sourceSessionId),
    sourceTaskId: textOrNull(item.sourceTaskId),
    sourceArtifactId: textOrNull(item.sourceArtifactId),
    tags: Array.isArray(item.tags) ? item.tags : [],
    pinned: item.pinned === true,
    createdAt: text(item.createdAt) ?? nowIso(),
  };
  const score = finiteNumber(item.importanceScore);
  if (score !== undefined) result.importanceScore = score;
  if (approvalStatuses.includes(approval)) result.approvalStatus = approval;
  const updatedAt = text(item.updatedAt, item.createdAt);
  if (updatedAt !== undefined) result.updatedAt = updatedAt;
  return result;
}

function counter(value: unknown): number {
  if (isEmptyValue(value)) return 0;
  const parsed = Number(value);
  return Number.isFinite(parsed) ? parsed : 0;
}

export function toMemorySummary(summary: Loose): MemorySummary {
  return {
    total: counter(summary.total),
    pinned: counter(summary.pinned),
    synced: counter(summary.synced),
    privateCount: counter(summary.privateCount),
    pending: counter(summary.pending),
    draft: counter(summary.draft),
    rejected: counter(summary.rejected),
    approved: counter(summary.approved),
  };
}

export function artifactDownloadUrl(base: string | null | undefined, artifactId: string): string {
  return `${normalizeBackendUrl(base)}/workspace/artifacts/${encodeURIComponent(artifactId)}/download`;
}

export function toArtifact(
  base: string | null | undefined,
  artifact: ServiceArtifact,
  fallbackSessionId = '',
): Artifact {
  const meta: Loose = isPlainObject(artifact.metadataJson) ? artifact.metadataJson : {};
  const kind = typeof meta.contentKind === 'string' ? meta.contentKind : undefined;
  const id = artifact.id as string;
  const result: Artifact = {
    id,
    sessionId: text(artifact.sessionId) ?? fallbackSessionId,
    type: (text(kind, artifact.artifactType) ?? 'doc').toLowerCase(),
    isExtractedText: meta.isExtractedText === true,
    title: text(artifact.name) ?? 'Output',
    downloadUrl: artifactDownloadUrl(base, String(id ?? '')),
    createdAt: text(artifact.createdAt) ?? nowIso(),
  };
  const taskId = text(artifact.taskId);
  if (taskId !== undefined) result.taskId = taskId;
  if (typeof meta.memoryItemId === 'string') result.memoryItemId = meta.memoryItemId;
  if (kind !== undefined) result.contentKind = kind;
  for (const key of ['analysisStatus', 'analysisSummary', 'analysisPreview', 'parserName'] as const) {
    const value = meta[key];
    if (typeof value === 'string') result[key] = value;
  }
  return result;
}

function costOf(value: unknown): number {
  if (isEmptyValue(value)) return 0;
  const parsed = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(parsed) ? parsed : 0;
}

export function toTaskTemplates(templates: ServiceTemplate[]): Template[] {
  return templates.map((template) => ({
    id: template.id as string,
    title: text(template.name, template.id) ?? '',
    category: text(template.category, template.defaultTaskType) ?? 'Task',
    description: text(template.description) ?? 'Reusable task starter',
    estimatedCostUsd: costOf(template.estimatedCostHint),
    estimatedDurationS: 90,
    usedCount: 0,
  }));
}

export function toTeamTemplates(templates: ServiceTemplate[], category: string, durationS: number): Template[] {
  return templates.map((template) => ({
    id: template.id as string,
    title: text(template.name, template.id) ?? '',
    category: text(template.category) ?? category,
    description: text(template.description) ?? `${category} template`,
    estimatedCostUsd: 0,
    estimatedDurationS: durationS,
    usedCount: 0,
  }));
}

export function toSessionSettings(session: ServiceSession, memberCount: number): SessionSettings {
  const title = text(session.title);
  return {
    sessionId: session.id as string,
    projectId: session.projectId as string,
    name: title ?? 'Team chat',
    type: (title ?? '').startsWith(directPrefix) ? 'DIRECT' : 'GROUP',
    pinned: session.pinned === true,
    memberCount,
    createdAt: text(session.createdAt) ?? nowIso(),
    reportPolicy: normalizeReportPolicy(session.reportPolicy),
    governanceLevel: text(session.governanceLevel) ?? 'normal',
  };
}
