// Tasks and messages: the service's task, trace and handoff, their view records and a task's audit; what
// sending a message and the message and source actions take and answer.
import type { Loose } from './loose';

// ---- Service records (every field optional) ----

export interface ServiceTask {
  id?: string;
  projectId?: string;
  sessionId?: string;
  sessionAgentId?: string;
  agentId?: string;
  title?: string;
  inputText?: string;
  outputText?: string;
  outputJson?: unknown;
  status?: string;
  workPackageKind?: string;
  routeSource?: string;
  startedAt?: string;
  finishedAt?: string;
  cancelledAt?: string;
  createdAt?: string;
  updatedAt?: string;
}

export interface ServiceTrace {
  id?: string | number;
  traceType?: string;
  status?: string;
  sessionAgentId?: string;
  title?: string;
  toolName?: string;
  outputSummary?: unknown;
  inputSummary?: unknown;
  errorMessage?: unknown;
  metadata?: Loose;
  createdAt?: string;
  updatedAt?: string;
}

export interface ServiceHandoff {
  id?: string;
  sessionId?: string;
  fromTaskId?: string;
  toTaskId?: string;
  fromSessionAgentId?: string;
  toSessionAgentId?: string;
  status?: string;
  title?: string;
  instruction?: string;
  contextSummary?: string;
  payload?: unknown;
  createdAt?: string;
  updatedAt?: string;
}

// ---- Enumerations ----

export const taskStatuses = ['QUEUED', 'RUNNING', 'BLOCKED', 'PAUSED', 'SUCCESS', 'FAILED', 'CANCELLED'] as const;
export type TaskStatus = (typeof taskStatuses)[number];

export const traceTypes = [
  'STATUS',
  'APPROVAL_REQUEST',
  'APPROVAL_RESULT',
  'THOUGHT',
  'TOOL_CALL',
  'TOOL_RESULT',
  'TOOL_ERROR',
  'MEMORY_HIT',
  'MEMORY_FEEDBACK',
  'NOTE',
] as const;
export type TraceType = (typeof traceTypes)[number];

// ---- View records ----

export interface Task {
  id: string;
  projectId: string | null;
  sessionId: string | null;
  agentId: string | null;
  title: string;
  agent?: string;
  status: TaskStatus;
  inputText: string | null;
  outputText: string | null;
  outputJson: unknown;
  workPackageKind?: string;
  routeSource: string | null;
  startedAt: string | null;
  finishedAt: string | null;
  createdAt: string;
}

export interface Trace {
  id: string;
  taskId: string;
  type: TraceType;
  agentId?: string;
  title?: string;
  content: string;
  toolName?: string;
  metadata?: Loose;
  createdAt: string;
}

export interface Handoff {
  id: string;
  sessionId: string;
  fromTaskId: string;
  toTaskId: string | null;
  fromSessionAgentId: string | null;
  toSessionAgentId: string | null;
  status: string;
  title: string;
  instruction: string | null;
  contextSummary: string | null;
  payload: unknown;
  createdAt: string;
  updatedAt?: string;
}

// ---- Results of the facade ----

export interface TaskAuditSummary {
  totalTraces: number;
  approvalsCount: number;
  memoryHits: number;
  toolCallsCount: number;
  handoffCount: number;
}
export interface TaskAudit {
  task: Task;
  traces: Trace[];
  handoffs: Handoff[];
  summary: TaskAuditSummary;
}
export interface SendResult {
  ok: true;
  taskId: string;
  task: Loose;
}
export interface MessageActionResult {
  ok: true;
  messageId: string;
  action: string;
  memoryId?: string;
  taskId?: string;
}
export interface SourceActionResult {
  ok: true;
  sourceId: string;
  action: string;
  memoryId?: string;
  taskId?: string;
}

// ---- Input records ----

export interface OutgoingMessage {
  text: string;
  attachments?: { fileId: string; name: string }[];
  sessionAgentId?: string;
  targetAgentName?: string;
  recipientMode?: 'MENTIONED' | 'ALL';
  chatScope?: 'DIRECT' | 'SESSION';
  workPackageKind?: string;
  requireConfirmation?: boolean;
}
export interface QuickMessage extends Omit<OutgoingMessage, 'attachments'> {
  itemIds?: string[];
}
export interface MessageActionContext {
  text?: unknown;
  sessionId?: unknown;
  projectId?: unknown;
  scope?: unknown;
  taskId?: unknown;
  agentId?: unknown;
  agentName?: unknown;
  intent?: unknown;
}
export interface SourceActionContext {
  sessionId?: unknown;
  projectId?: unknown;
  title?: unknown;
  url?: unknown;
}
export interface LanguageHint {
  language: 'zh' | 'en';
  confidence: number;
  source: 'native-client';
}
