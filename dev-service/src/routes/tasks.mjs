// Tasks: a chat's tasks, a new task, its audit (traces, handoffs, retry), and the tool results whose receipts land in
// that audit.
import {
  HttpError,
  badRequest,
  clone,
  created,
  isPlainObject,
  notFound,
  nowIso,
  oneOf,
  optionalText,
  optionalTextList,
  requireObject,
  requireText,
  limitParam,
} from '../http-util.mjs';
import { list, taskView, traceView } from './views.mjs';
import { mustSession, mustTask } from './lookups.mjs';

export function createTask(state, session, fields) {
  const at = nowIso();
  const agent = fields.sessionAgentId ? state.findSessionAgent(fields.sessionAgentId) : undefined;
  const task = {
    id: state.nextId('task'),
    projectId: session.projectId,
    sessionId: session.id,
    sessionAgentId: fields.sessionAgentId ?? null,
    agentId: fields.sessionAgentId ?? null,
    title: fields.title,
    inputText: fields.inputText,
    outputText: null,
    outputJson: null,
    status: 'QUEUED',
    taskType: fields.taskType ?? 'CHAT',
    mode: fields.mode ?? null,
    workPackageKind: fields.workPackageKind ?? null,
    routeSource: fields.routeSource ?? 'native-client',
    artifactIds: fields.artifactIds ?? [],
    templateId: fields.templateId ?? null,
    requireConfirmation: fields.requireConfirmation === true,
    startedAt: null,
    finishedAt: null,
    cancelledAt: null,
    createdAt: at,
    updatedAt: at,
  };
  state.tasks.unshift(task);
  session.taskCount = (session.taskCount ?? 0) + 1;
  state.addEvent(session.id, {
    eventType: 'TASK_CREATED',
    actorKind: 'HUMAN',
    actorLabel: 'QA Operator',
    actorId: 'user-qa',
    title: task.title,
    body: task.inputText,
    taskId: task.id,
    payload: { status: 'QUEUED', workPackageKind: task.workPackageKind ?? undefined, targetAgentName: agent?.name },
  });
  return task;
}

export function register(router, { state }) {
  router.post('/workspace/sessions/:sessionId/tool-result', ({ params, body }) => {
    mustSession(state, params.sessionId);
    requireObject(body);
    const title = requireText(body, 'title');
    const text = requireText(body, 'text', { allowEmpty: true });
    const status = oneOf(body, 'status', ['SUCCESS', 'FAILED'], { required: true });
    const event = state.addEvent(params.sessionId, {
      eventType: 'TOOL_RESULT',
      actorKind: body.sessionAgentId ? 'AI_AGENT' : 'SYSTEM',
      actorLabel: body.targetAgentName ?? body.toolName ?? null,
      actorId: body.sessionAgentId ?? null,
      title,
      body: text,
      payload: { ...clone(body), status },
    });
    // A browser check's receipt also lands in the audit of the chat's newest browser-QA task, so
    // the launch, the write-back and the task replay form one chain.
    let traceId = null;
    if (body.workPackageKind === 'browser_qa') {
      const task = state.tasks
        .filter((t) => t.sessionId === params.sessionId && t.workPackageKind === 'browser_qa')
        .sort(
          (a, b) =>
            String(b.createdAt).localeCompare(String(a.createdAt)) || state.tasks.indexOf(b) - state.tasks.indexOf(a),
        )[0];
      if (task) {
        const at = nowIso();
        const trace = {
          id: state.nextId('tr'),
          traceType: 'TOOL_RESULT',
          status,
          sessionAgentId: body.sessionAgentId ?? null,
          title,
          toolName: typeof body.toolName === 'string' ? body.toolName : 'varnu-browser-service',
          outputSummary: text,
          errorMessage: status === 'FAILED' && typeof body.failureReason === 'string' ? body.failureReason : null,
          metadata: clone(body),
          createdAt: at,
          updatedAt: at,
        };
        (state.traces[task.id] ??= []).push(trace);
        traceId = trace.id;
      }
    }
    return created({ accepted: true, eventId: event.id, ...(traceId ? { traceId } : {}) });
  });

  router.get('/workspace/sessions/:sessionId/tasks', ({ params, query }) => {
    mustSession(state, params.sessionId);
    const limit = limitParam(query, 30);
    const order = query.get('order') ?? 'desc';
    if (order !== 'desc' && order !== 'asc') throw badRequest('order must be asc or desc', { field: 'order' });
    const tasks = state.tasks
      .filter((t) => t.sessionId === params.sessionId)
      .sort(
        (a, b) =>
          String(b.createdAt).localeCompare(String(a.createdAt)) || state.tasks.indexOf(a) - state.tasks.indexOf(b),
      );
    if (order === 'asc') tasks.reverse();
    return list(tasks.slice(0, limit).map(taskView));
  });
  router.post('/workspace/tasks', ({ body }) => {
    requireObject(body);
    const session = mustSession(state, requireText(body, 'sessionId'));
    const inputText = requireText(body, 'inputText', { allowEmpty: true });
    const title = optionalText(body, 'title')?.trim() || inputText.trim().slice(0, 80) || 'Workspace task';
    const sessionAgentId = optionalText(body, 'sessionAgentId');
    if (sessionAgentId && !state.findSessionAgent(sessionAgentId))
      throw notFound('SESSION_AGENT_NOT_FOUND', `No session agent ${sessionAgentId}`);
    const artifactIds = optionalTextList(body, 'artifactIds') ?? [];
    const missing = artifactIds.filter((id) => !state.artifacts.some((a) => a.id === id));
    if (missing.length) throw notFound('ARTIFACT_NOT_FOUND', `No artifact ${missing[0]}`);
    oneOf(body, 'chatScope', ['DIRECT', 'SESSION']);
    oneOf(body, 'recipientMode', ['MENTIONED', 'ALL']);
    const templateId = optionalText(body, 'templateId');
    if (templateId && !state.taskTemplates.some((t) => t.id === templateId))
      throw notFound('TEMPLATE_NOT_FOUND', `No task template ${templateId}`);
    const hint = isPlainObject(body.workPackageHint) ? body.workPackageHint : null;
    const task = createTask(state, session, {
      title,
      inputText,
      sessionAgentId,
      taskType: optionalText(body, 'taskType'),
      mode: optionalText(body, 'mode'),
      workPackageKind: typeof hint?.kind === 'string' ? hint.kind : null,
      artifactIds,
      templateId,
      requireConfirmation: body.requireConfirmation === true,
      routeSource: typeof hint?.source === 'string' ? hint.source : 'native-client',
    });
    return created(taskView(task));
  });
  router.get('/workspace/tasks/:taskId', ({ params }) => taskView(mustTask(state, params.taskId)));
  router.get('/workspace/tasks/:taskId/traces', ({ params }) => {
    mustTask(state, params.taskId);
    return list((state.traces[params.taskId] ?? []).map(traceView));
  });
  router.get('/workspace/tasks/:taskId/handoffs', ({ params }) => {
    mustTask(state, params.taskId);
    return list(clone(state.handoffs[params.taskId] ?? []));
  });
  router.post('/workspace/tasks/:taskId/retry', ({ params, body }) => {
    const task = mustTask(state, params.taskId);
    if (body !== null && body !== undefined) requireObject(body);
    const status = String(task.status).toUpperCase();
    if (!['FAILED', 'ERROR', 'CANCELLED', 'BLOCKED'].includes(status)) {
      throw new HttpError(409, 'TASK_NOT_RETRYABLE', `A task with status ${task.status} cannot be retried`);
    }
    Object.assign(task, {
      status: 'QUEUED',
      outputText: null,
      startedAt: null,
      finishedAt: null,
      cancelledAt: null,
      updatedAt: nowIso(),
    });
    state.addEvent(task.sessionId, {
      eventType: 'TASK_RETRIED',
      title: `Retrying: ${task.title}`,
      taskId: task.id,
      payload: { status: 'QUEUED' },
    });
    return taskView(task);
  });
}
