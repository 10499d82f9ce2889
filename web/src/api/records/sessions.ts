// Projects and chats: the service's project, chat and feed event; the chat, its settings and its messages
// with their cards as views see them; a chat's workflow and session memory as they come; what views send to
// open or change a chat.
import type { SessionAgent } from './agents';
import type { Loose } from './loose';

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

export type SessionType = 'DIRECT' | 'GROUP';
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

// ---- Records handed to views as they come ----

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
/** A chat's workflow as the service answers it: the draft the editor saves back, its chat, whether customised. */
export interface WorkflowConfig extends WorkflowDraft {
  sessionId?: string;
  isCustomized?: boolean;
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

// ---- Input records ----

export interface DirectSessionRequest {
  projectId?: string;
  memberId?: string;
  name?: string;
  roleTitle?: string;
  responsibility?: string;
  skillPackageIds?: string[];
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
