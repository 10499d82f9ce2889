// Test controls under /__dev/: no auth, no CSRF, never called by the page.
import { badRequest, isPlainObject, requireObject, requireText } from '../http-util.mjs';
import { mustSession } from './lookups.mjs';
import { globToRegExp } from '../faults.mjs';
import { namedSeeds } from '../seeds.mjs';
import { nowIso, notFound, optionalText } from '../http-util.mjs';

export function register(router, { service }) {
  const { state, faults, auth } = service;
  // Filters: method, path (exact, or a glob with * for one segment and ** for many), since (a seq).
  router.get('/__dev/log', ({ query }) => {
    const method = query.get('method')?.toUpperCase();
    const path = query.get('path');
    const since = Number(query.get('since') ?? 0);
    const pattern = path ? globToRegExp(path) : null;
    const entries = service.log.filter(
      (e) => (!method || e.method === method) && (!pattern || pattern.test(e.path)) && e.seq > since,
    );
    return { entries };
  });
  router.delete('/__dev/log', () => {
    service.log.length = 0;
    return { cleared: true };
  });
  router.post('/__dev/reset', ({ body }) => {
    const opts = body ?? {};
    if (!isPlainObject(opts)) throw badRequest('reset options must be an object');
    if (
      opts.seed !== undefined &&
      !['default', 'empty', ...Object.keys(namedSeeds)].includes(opts.seed) &&
      !isPlainObject(opts.seed)
    ) {
      throw badRequest(
        `seed must be "default", "empty", one of ${Object.keys(namedSeeds).join(', ')} or a fixtures object`,
        { field: 'seed' },
      );
    }
    service.reset({ seed: opts.seed, revokeTokens: opts.revokeTokens === true });
    return { reset: true };
  });
  router.post('/__dev/fault', ({ body }) => ({ fault: faults.add(body) }));
  router.get('/__dev/fault', () => ({ faults: faults.list() }));
  router.delete('/__dev/fault', ({ body, query }) => {
    const wanted = isPlainObject(body) ? body : {};
    const path = wanted.path ?? query.get('path');
    const method = wanted.method ?? query.get('method');
    return { removed: faults.remove(method, path) };
  });
  router.post('/__dev/events', ({ body }) => {
    requireObject(body);
    const sessionId = requireText(body, 'sessionId');
    mustSession(state, sessionId);
    if (!Array.isArray(body.events) || body.events.some((e) => !isPlainObject(e))) {
      throw badRequest('events must be a list of objects', { field: 'events' });
    }
    const added = body.events.map((e) => state.addEvent(sessionId, e));
    return { added: added.map((e) => e.id) };
  });
  // Finishes a task the way an AI member would: status, output and a reply in its chat.
  router.post('/__dev/tasks/:taskId/complete', ({ params, body }) => {
    const task = state.findTask(params.taskId);
    if (!task) throw notFound('TASK_NOT_FOUND', `No task ${params.taskId}`);
    const opts = isPlainObject(body) ? body : {};
    const status = optionalText(opts, 'status') ?? 'COMPLETED';
    const outputText = optionalText(opts, 'outputText') ?? `Done: ${task.title}`;
    const at = nowIso();
    Object.assign(task, { status, outputText, startedAt: task.startedAt ?? at, finishedAt: at, updatedAt: at });
    const agent = task.sessionAgentId ? state.findSessionAgent(task.sessionAgentId) : undefined;
    const event = state.addEvent(task.sessionId, {
      eventType: 'AI_MESSAGE',
      actorKind: 'AI_AGENT',
      actorLabel: agent?.name ?? 'AI',
      actorId: agent?.id ?? null,
      body: outputText,
      taskId: task.id,
      payload: { status },
    });
    return { task, eventId: event.id };
  });
  // Appends traces or handoffs to a task's audit, filling ids and times left out.
  for (const kind of ['traces', 'handoffs']) {
    router.post(`/__dev/tasks/:taskId/${kind}`, ({ params, body }) => {
      const task = state.findTask(params.taskId);
      if (!task) throw notFound('TASK_NOT_FOUND', `No task ${params.taskId}`);
      requireObject(body);
      const entries = body[kind];
      if (!Array.isArray(entries) || entries.some((e) => !isPlainObject(e))) {
        throw badRequest(`${kind} must be a list of objects`, { field: kind });
      }
      const at = nowIso();
      const added = entries.map((e) => ({
        ...(kind === 'handoffs'
          ? { sessionId: task.sessionId, fromTaskId: task.id, status: 'PENDING', title: 'Handoff' }
          : {}),
        ...e,
        id: typeof e.id === 'string' && e.id ? e.id : state.nextId(kind === 'traces' ? 'tr' : 'ho'),
        createdAt: e.createdAt ?? at,
      }));
      (state[kind][task.id] ??= []).push(...added);
      return { added: added.map((e) => e.id) };
    });
  }
  router.post('/__dev/revoke-tokens', () => {
    auth.revokeAll();
    return { revoked: true };
  });
  router.get('/__dev/state', () => ({
    projects: state.projects,
    sessions: state.sessions,
    tasks: state.tasks,
    approvals: state.approvals,
    artifacts: state.artifacts.map(({ content, ...a }) => a),
    memoryItems: state.memoryItems,
    schedules: state.schedules,
    connections: state.connections,
    workflows: state.workflows,
    sessionMemory: state.sessionMemory,
    sessionAgents: state.sessionAgents,
    traces: state.traces,
    handoffs: state.handoffs,
  }));
}
