// Wire shapes of the records, as the client reads them.
import { clone } from '../http-util.mjs';

export const list = (items) => ({ items });

export function projectView(p) {
  return { id: p.id, code: p.code, name: p.name, createdAt: p.createdAt };
}

export function sessionView(s) {
  return {
    id: s.id,
    projectId: s.projectId,
    title: s.title,
    status: s.status,
    sessionMode: s.sessionMode ?? 'CHAT',
    defaultAgentId: s.defaultAgentId ?? null,
    lastActivityAt: s.lastActivityAt,
    updatedAt: s.updatedAt,
    createdAt: s.createdAt,
    pinned: s.pinned === true,
    taskCount: s.taskCount ?? 0,
    reportPolicy: s.reportPolicy ?? 'on_complete',
    governanceLevel: s.governanceLevel ?? 'normal',
    templateId: s.templateId ?? null,
  };
}

export function agentView(a) {
  return {
    id: a.id,
    sessionId: a.sessionId,
    baseAgentId: a.baseAgentId ?? null,
    name: a.name,
    status: a.status,
    currentTaskTitle: a.currentTaskTitle ?? null,
    roleTitle: a.roleTitle ?? null,
    responsibility: a.responsibility ?? null,
    skillPackageIds: [...(a.skillPackageIds ?? [])],
  };
}

export const taskView = (t) => clone(t);
export const eventView = (e) => clone(e);

export function artifactView(a) {
  const { content, ...rest } = a;
  return clone(rest);
}

const TRACE_KEYS = [
  'id',
  'traceType',
  'status',
  'sessionAgentId',
  'title',
  'toolName',
  'outputSummary',
  'inputSummary',
  'errorMessage',
  'metadata',
  'createdAt',
  'updatedAt',
];

export function traceView(t) {
  const out = Object.fromEntries(TRACE_KEYS.map((k) => [k, t[k] ?? null]));
  out.metadata = clone(t.metadata ?? {});
  out.updatedAt = t.updatedAt ?? t.createdAt ?? null;
  return out;
}
