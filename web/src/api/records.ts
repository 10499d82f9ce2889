// Service records as the client reads them, and the view records the facade hands to views.

export type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };
/** A loosely typed object from the service; every field is optional and checked before use. */
export type Loose = Record<string, unknown>;

// ---- Service records (every field optional) ----

export interface ServiceProject {
  id?: string;
  code?: string;
  name?: string;
  createdAt?: string;
  sessions?: ServiceSession[];
}

export interface ServiceSession {
  id?: string;
  projectId?: string;
  title?: string;
  status?: string;
  defaultAgentId?: string;
  lastActivityAt?: string;
  updatedAt?: string;
  createdAt?: string;
  pinned?: boolean;
  taskCount?: number;
  reportPolicy?: string;
  governanceLevel?: string;
}

export interface ServiceSessionAgent {
  id?: string;
  sessionId?: string;
  baseAgentId?: string;
  name?: string;
  status?: string;
  currentTaskTitle?: string;
  roleTitle?: string;
}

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

export interface ServiceMemoryItem {
  id?: string;
  projectId?: string;
  title?: string;
  summaryText?: string;
  content?: string;
  memoryType?: string;
  visibility?: string;
  sourceType?: string;
  sourceSessionId?: string;
  sourceTaskId?: string;
  sourceArtifactId?: string;
  tags?: unknown;
  pinned?: unknown;
  importanceScore?: unknown;
  approvalStatus?: string;
  createdAt?: string;
  updatedAt?: string;
}

export interface ServiceArtifact {
  id?: string;
  sessionId?: string;
  taskId?: string;
  name?: string;
  artifactType?: string;
  createdAt?: string;
  metadataJson?: unknown;
}

export interface ServiceTemplate {
  id?: string;
  name?: string;
  category?: string;
  description?: string;
  defaultTaskType?: string;
  defaultMode?: string;
  estimatedCostHint?: unknown;
}

export interface SessionEvent {
  id?: string;
  eventType?: string;
  actorKind?: string;
  actorLabel?: string;
  actorId?: string;
  title?: string;
  body?: string;
  taskId?: string;
  approvalId?: string;
  createdAt?: string;
  payload?: Loose;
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

export const memoryTypes = ['FACT', 'PREFERENCE', 'CONSTRAINT', 'DECISION', 'RISK', 'GLOSSARY', 'CUSTOM'] as const;
export type MemoryType = (typeof memoryTypes)[number];
export type MemoryVisibility = 'PRIVATE' | 'PROJECT';
export type MemorySource = 'MANUAL' | 'SESSION_SUMMARY' | 'TASK_OUTPUT' | 'ARTIFACT';
export type MemoryApprovalStatus = 'DRAFT' | 'PENDING' | 'APPROVED' | 'REJECTED';
export type SessionType = 'DIRECT' | 'GROUP';
export type SessionAgentState = 'running' | 'idle';
export type ReportPolicy = 'on_complete' | 'always' | 'silent';

// ---- View records ----

export interface Project {
  id: string;
  professionId: string;
  name: string;
  createdAt: string;
}

export interface Session {
  id: string;
  projectId: string;
  type: SessionType;
  name: string;
  memberId?: string;
  lastMessageAt: string;
  unreadCount: number;
}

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

export interface SessionAgent {
  agentId: string;
  sessionId?: string;
  sourceAgentId?: string;
  name: string;
  avatar: string;
  state: SessionAgentState;
  currentTaskTitle?: string;
  lastGrowth?: string;
}

export interface MemoryItem {
  id: string;
  projectId: string;
  title: string;
  type: MemoryType;
  visibility: MemoryVisibility;
  summary: string;
  content: string;
  source: MemorySource;
  sourceSessionId: string | null;
  sourceTaskId: string | null;
  sourceArtifactId: string | null;
  tags: unknown[];
  pinned: boolean;
  importanceScore?: number;
  approvalStatus?: MemoryApprovalStatus;
  createdAt: string;
  updatedAt?: string;
}

export interface MemorySummary {
  total: number;
  pinned: number;
  synced: number;
  privateCount: number;
  pending: number;
  draft: number;
  rejected: number;
  approved: number;
}

export interface MemoryList {
  items: MemoryItem[];
  summary?: MemorySummary;
}

export interface Artifact {
  id: string;
  sessionId: string;
  taskId?: string;
  type: string;
  memoryItemId?: string;
  contentKind?: string;
  analysisStatus?: string;
  analysisSummary?: string;
  analysisPreview?: string;
  parserName?: string;
  isExtractedText: boolean;
  title: string;
  downloadUrl: string;
  createdAt: string;
}

export interface Template {
  id: string;
  title: string;
  category: string;
  description: string;
  estimatedCostUsd: number;
  estimatedDurationS: number;
  usedCount: number;
}

export interface SessionSettings {
  sessionId: string;
  projectId: string;
  name: string;
  type: SessionType;
  pinned: boolean;
  memberCount: number;
  createdAt: string;
  reportPolicy: ReportPolicy;
  governanceLevel: string;
}

// ---- Chat messages and cards ----

export type CardType = 'TASK' | 'APPROVAL' | 'OUTPUT' | 'SOURCE' | 'HANDOFF' | 'PLAN';

export interface ApprovalCard {
  type: 'APPROVAL';
  approvalId: string;
  taskId?: string;
  title?: string;
  summary?: string;
  risk: 'LOW' | 'MEDIUM' | 'HIGH';
  status: 'PENDING' | 'APPROVED' | 'REJECTED';
}
export interface SourceCard {
  type: 'SOURCE';
  sourceId: string;
  sourceTitle: string;
  sourceUrl?: string;
  noteText?: string;
}
export interface OutputCard {
  type: 'OUTPUT';
  artifactId: string;
  artifactTitle: string;
  downloadUrl: string;
  analysisSummary?: string;
  qualityStatus?: 'PASS' | 'NEEDS_REVIEW' | 'BLOCKED';
  qualityScore?: number;
  qualityReviewRequired: boolean;
  qualityFailedCheckKeys?: string[];
}
export interface HandoffCard {
  type: 'HANDOFF';
  taskId?: string;
  fromAgent?: string;
  toAgent?: string;
  reason?: string;
}
export interface PlanCard {
  type: 'PLAN';
  taskId?: string;
  proposalText?: string;
}
export interface TaskCard {
  type: 'TASK';
  taskId: string;
  title?: string;
  status?: string;
  workPackageKind?: string;
}
export type MessageCard = ApprovalCard | SourceCard | OutputCard | HandoffCard | PlanCard | TaskCard;

export type ChatRole = 'user' | 'assistant' | 'system';
export interface ChatMessage {
  id: string;
  role: ChatRole;
  agentId?: string;
  text: string;
  createdAt: string;
  card?: MessageCard;
}

export interface LanguageHint {
  language: 'zh' | 'en';
  confidence: number;
  source: 'native-client';
}

// ---- Results of the facade ----

export interface WorkspaceHome {
  projects: Project[];
  sessions: Session[];
}
export interface SessionDetail {
  session: Session;
  messages: ChatMessage[];
}
export interface DirectSessionResult {
  session: Session;
  agent: SessionAgent | null;
}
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
export interface TemplateStartResult {
  sessionId: string;
  projectId: string;
  taskId?: string;
}
export interface UploadResult {
  ok: true;
  fileId: string;
  url: string;
  name: string;
  artifact: Artifact;
}
export interface ReportItem {
  id: string;
  taskId: string;
  title: string;
  summary: string;
  createdAt: string;
}
export interface NeuralOverview {
  bossPulse?: string;
  unreadSignals: number;
  signalsToday: number;
  pulseMemoryCount: number;
}
export interface NotificationItem {
  id: string;
  title: string;
  body: unknown;
  read: false;
  createdAt: unknown;
  kind: 'APPROVAL';
}
export interface Reminder {
  id: 'pending-approvals';
  kind: 'PENDING';
  message: string;
  count: number;
}
export interface UsageSummary {
  tokensMonth: number;
}

// ---- Records handed to views as they come ----

export interface Bilingual {
  en?: string;
  zh?: string;
}
export interface WorkspaceBootstrap {
  user?: { name?: string; email?: string };
  [key: string]: unknown;
}
export interface CatalogAgent {
  id?: string;
  agentName?: string;
  label?: Bilingual;
  summary?: Bilingual;
  suggestedTeam?: Bilingual;
  category?: string;
  tags?: string[];
  enabled?: boolean;
  rolloutStage?: string;
  recommendedSkillPackageIds?: string[];
  humanReviewRequired?: boolean;
}
export interface WorkspaceMember {
  id?: string;
  kind?: 'HUMAN' | 'AI_AGENT' | string;
  name?: string;
  role?: string;
  archived?: boolean;
  projectId?: string;
  sessionId?: string;
  sourceAgentId?: string;
  baseAgentId?: string;
}
export interface AgentLibrarySummary {
  joinedAiCount?: number;
  availableCatalogCount?: number;
  duplicateInstanceCount?: number;
}
export interface WorkflowNode {
  key: string;
  type: 'AI' | 'HUMAN_GATE' | string;
  label?: string;
  description?: string;
  agentKey?: string;
  targetUserIds?: string[];
  targetLabels?: string[];
  approvalTitle?: string;
}
export interface WorkflowEdge {
  fromNodeKey: string;
  toNodeKey: string;
  instruction?: string;
}
export interface WorkflowConfig {
  sessionId?: string;
  isCustomized?: boolean;
  entryNodeKey?: string;
  workflowRules?: unknown;
  workflowNodes?: WorkflowNode[];
  workflowEdges?: WorkflowEdge[];
  agentKeyMap?: Record<string, string>;
  approvalPolicy?: unknown;
}
export interface WorkflowDraft {
  entryNodeKey?: string;
  workflowRules?: unknown;
  workflowNodes?: WorkflowNode[];
  workflowEdges?: WorkflowEdge[];
  agentKeyMap?: Record<string, string>;
  approvalPolicy?: unknown;
}
export interface SessionMemoryStyle {
  agentTraining?: Record<string, unknown>;
  agentGrowthProfiles?: Record<string, unknown>;
  agentSkillContracts?: Record<string, unknown>;
  [key: string]: unknown;
}
export interface SessionMemory {
  summaryText?: string;
  confirmedFacts?: unknown[];
  openQuestions?: unknown[];
  preferredStyle?: SessionMemoryStyle;
  [key: string]: unknown;
}
export interface ActionApproval {
  id?: string;
  status?: string;
  summary?: string;
  context?: unknown;
  createdAt?: string;
  taskId?: string;
  riskLevel?: string;
  agentName?: string;
  professionLabel?: string;
}
export interface ConnectorProvider {
  id?: string;
  label?: string;
  scope?: string;
  configured?: boolean;
}
export interface ConnectorProviderList {
  providers?: ConnectorProvider[];
  storageReady?: boolean;
  tokenCryptoReady?: boolean;
  tokenCryptoReason?: string;
  runtimeReady?: boolean;
}
export interface ConnectorConnection {
  provider?: string;
  providerEmail?: string;
  providerUserId?: string;
}
export interface ConnectorConnectionList {
  connections?: ConnectorConnection[];
  storageReady?: boolean;
}
export interface ScheduleRun {
  status?: string;
  workspaceTaskId?: string;
}
export interface Schedule {
  id?: string;
  enabled?: boolean;
  triggerType?: string;
  cronExpr?: string;
  fireAt?: string;
  promptText?: string;
  nextFiresAt?: string;
  latestRun?: ScheduleRun;
  projectId?: string;
  sessionId?: string;
  agentId?: string;
}
export interface ScheduleList {
  schedules?: Schedule[];
  storageReady?: boolean;
}
export interface ScheduleHealth {
  storageReady?: boolean;
  worker?: { enabled?: boolean; started?: boolean; waitingForTables?: boolean; lastScanAt?: string };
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
export interface DirectSessionRequest {
  projectId?: string;
  memberId?: string;
  name?: string;
  roleTitle?: string;
  responsibility?: string;
  skillPackageIds?: string[];
}
export interface SessionAgentDraft {
  name?: string;
  roleTitle?: string;
  baseAgentId?: string;
  responsibility?: string;
  skillPackageIds?: string[];
}
export interface TemplateStartOptions {
  projectId?: string;
  title?: string;
  inputText?: string;
  templateInputs?: Record<string, unknown>;
}
export interface SessionPatch {
  title?: string;
  reportPolicy?: ReportPolicy;
  governanceLevel?: string;
  pinned?: boolean;
  status?: 'ARCHIVED' | 'DELETED';
}
export interface ToolResultReceipt {
  title: string;
  text: string;
  status: 'SUCCESS' | 'FAILED';
  workPackageKind: string;
  toolName: string;
  source: string;
  sessionAgentId?: string;
  targetAgentName?: string;
  chatScope?: string;
  browserService?: boolean;
  browserMode?: string;
  captureMode?: string;
  targetUrl?: string;
  failureReason?: string;
  sourceUrls?: string[];
  screenshotUrls?: string[];
  sources?: { title?: string; url?: string; summary?: string }[];
  skillPackageIds?: string[];
  skillPackageLabels?: string[];
  activatedSkillPackageIds?: string[];
  activatedSkillPackageLabels?: string[];
  routeReason?: string;
  [key: string]: unknown;
}
export interface MemoryQuery {
  limit?: number;
  visibility?: MemoryVisibility;
}
export interface MemoryItemDraft {
  text: string;
  title?: string;
  memoryType?: MemoryType;
  visibility?: MemoryVisibility;
  sourceSessionId?: string;
  sourceTaskId?: string;
  sourceArtifactId?: string;
  tags?: string[];
  pinned?: boolean;
  importanceScore?: number;
  metadata?: Loose;
}
export interface ArtifactQuery {
  limit?: number;
  sessionId?: string;
  projectId?: string;
}
export interface UploadTarget {
  projectId: string;
  sessionId?: string;
  taskId?: string;
}
export interface ScheduleDraft {
  triggerType?: string;
  cronExpr?: string;
  fireAt?: string;
  promptText?: string;
  projectId?: string;
  sessionId?: string;
  agentId?: string;
  enabled?: boolean;
}
export interface RunTarget {
  projectId?: string;
  sessionId?: string;
  agentId?: string;
}
export interface LoginData {
  token?: string;
  csrfToken?: string;
  [key: string]: unknown;
}
