// AI members of a chat, the AI library and catalogue, and the workspace's members.

// ---- Service records (every field optional) ----

export interface ServiceSessionAgent {
  id?: string;
  sessionId?: string;
  baseAgentId?: string;
  name?: string;
  status?: string;
  currentTaskTitle?: string;
  roleTitle?: string;
}

// ---- Enumerations ----

export type SessionAgentState = 'running' | 'idle';

// ---- View records ----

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

// ---- Records handed to views as they come ----

export interface Bilingual {
  en?: string;
  zh?: string;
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

// ---- Input records ----

export interface SessionAgentDraft {
  name?: string;
  roleTitle?: string;
  baseAgentId?: string;
  responsibility?: string;
  skillPackageIds?: string[];
}
