// The records the service keeps, with their defaults: one builder per kind for the fixtures, the named seeds and
// the routes alike, so a new field is added once.

/** A chat: active, unpinned, no tasks, reports on completion; `at` is its creation and last activity. */
export function sessionRecord({ id, projectId, title, defaultAgentId, at, ...rest }) {
  return {
    id,
    projectId,
    title,
    status: 'ACTIVE',
    sessionMode: 'CHAT',
    defaultAgentId,
    lastActivityAt: at,
    updatedAt: at,
    createdAt: at,
    pinned: false,
    taskCount: 0,
    reportPolicy: 'on_complete',
    governanceLevel: 'normal',
    ...rest,
  };
}

/** An event of a chat's feed, a system notice unless `fields` says otherwise. */
export function eventRecord(sessionId, fields, createdAt) {
  return {
    id: fields.id,
    sessionId,
    eventType: fields.eventType ?? 'SYSTEM_NOTICE',
    actorKind: fields.actorKind ?? 'SYSTEM',
    actorLabel: fields.actorLabel ?? null,
    actorId: fields.actorId ?? null,
    title: fields.title ?? null,
    body: fields.body ?? null,
    taskId: fields.taskId ?? null,
    approvalId: fields.approvalId ?? null,
    createdAt,
    payload: fields.payload ?? {},
  };
}
