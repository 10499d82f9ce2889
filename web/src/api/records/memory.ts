// Project memory items: the service's item, its view record and the list summary, and what a listing or a
// new item takes.
import type { Loose } from './loose';

// ---- Service records (every field optional) ----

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

// ---- Enumerations ----

export const memoryTypes = ['FACT', 'PREFERENCE', 'CONSTRAINT', 'DECISION', 'RISK', 'GLOSSARY', 'CUSTOM'] as const;
export type MemoryType = (typeof memoryTypes)[number];
export type MemoryVisibility = 'PRIVATE' | 'PROJECT';
export type MemorySource = 'MANUAL' | 'SESSION_SUMMARY' | 'TASK_OUTPUT' | 'ARTIFACT';
export type MemoryApprovalStatus = 'DRAFT' | 'PENDING' | 'APPROVED' | 'REJECTED';

// ---- View records ----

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

// ---- Input records ----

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
