// The records the web unit tests build: one factory per record, each a complete value that a test changes
// only where it matters. Free of the render harness, so node-environment tests use it too.
import type { Artifact, ChatMessage, MemoryItem, Session, Task } from '../api';

/** An address nothing listens on, for the store of views whose service calls are replaced. */
export const testBase = 'http://127.0.0.1:9';

export function session(id: string, patch: Partial<Session> = {}): Session {
  return { id, projectId: `p-${id}`, type: 'GROUP', name: `Chat ${id}`, lastMessageAt: '', unreadCount: 0, ...patch };
}

export function message(id: string, patch: Partial<ChatMessage> = {}): ChatMessage {
  return { id, role: 'assistant', agentId: 'Ada', text: `text ${id}`, createdAt: '2026-12-15T10:00:00.000Z', ...patch };
}

/** A queued task of chat s1 in project p1. */
export function task(id: string, patch: Partial<Task> = {}): Task {
  return {
    id,
    projectId: 'p1',
    sessionId: 's1',
    agentId: null,
    title: `Task ${id}`,
    status: 'QUEUED',
    inputText: null,
    outputText: null,
    outputJson: null,
    routeSource: null,
    startedAt: null,
    finishedAt: null,
    createdAt: '2026-12-15T10:00:00.000Z',
    ...patch,
  };
}

/** A running task of chat s1, created at 2026-01-02T03:04:05Z. */
export function runningTask(id: string, patch: Partial<Task> = {}): Task {
  return task(id, { status: 'RUNNING', createdAt: '2026-01-02T03:04:05.000Z', ...patch });
}

export function memoryItem(id: string, patch: Partial<MemoryItem> = {}): MemoryItem {
  return {
    id,
    projectId: 'p1',
    title: `Memory ${id}`,
    type: 'FACT',
    visibility: 'PROJECT',
    summary: `Summary ${id}`,
    content: `Content ${id}`,
    source: 'MANUAL',
    sourceSessionId: null,
    sourceTaskId: null,
    sourceArtifactId: null,
    tags: [],
    pinned: false,
    createdAt: '2026-03-04T10:00:00.000Z',
    ...patch,
  };
}

export function artifact(id: string, patch: Partial<Artifact> = {}): Artifact {
  return {
    id,
    sessionId: 's1',
    type: 'pdf',
    isExtractedText: false,
    title: `Output ${id}`,
    downloadUrl: `${testBase}/api/v1/workspace/artifacts/${id}/download`,
    createdAt: '2026-03-04T10:00:00.000Z',
    ...patch,
  };
}
