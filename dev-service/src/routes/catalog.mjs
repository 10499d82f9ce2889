// Templates, connectors and schedules.
import {
  HttpError,
  badRequest,
  notFound,
  raw,
  created,
  clone,
  nowIso,
  isPlainObject,
  requireObject,
  optionalText,
  optionalBool,
} from '../http-util.mjs';
import { nextFires } from '../cron.mjs';
import { list } from './views.mjs';
import { mustProject, mustSession } from './lookups.mjs';
import { createTask } from './tasks.mjs';

const templateView = ({ nodes, policy, ...t }) => clone(t);

function validCron(expr) {
  try {
    nextFires(expr, new Date(), 1);
  } catch (err) {
    throw new HttpError(400, 'INVALID_CRON', `cronExpr: ${err.message}`, { field: 'cronExpr' });
  }
  return expr.trim();
}

// `nextFiresAt` is the next fire time as one ISO text, absent when the schedule will not fire.
function scheduleView(s) {
  let next;
  if (s.enabled) {
    if (s.triggerType === 'cron' && s.cronExpr) next = nextFires(s.cronExpr, new Date(), 1)[0];
    else if (s.fireAt && Date.parse(s.fireAt) > Date.now()) next = new Date(Date.parse(s.fireAt)).toISOString();
  }
  const view = clone(s);
  delete view.nextFiresAt;
  if (next) view.nextFiresAt = next;
  return view;
}

export function register(router, { state, service }) {
  router.get('/workspace/templates', () => list(state.taskTemplates.map(templateView)));
  router.get('/workspace/collaboration-templates', () => list(state.collaborationTemplates.map(templateView)));
  router.get('/workspace/approval-strategy-templates', () => list(state.approvalStrategyTemplates.map(templateView)));

  // Connectors
  const mustProvider = (id) => {
    const p = state.connectorProviders.find((x) => x.id === id);
    if (!p) throw notFound('PROVIDER_NOT_FOUND', `No connector provider ${id}`);
    return p;
  };
  router.get('/connectors/providers', () => ({
    providers: state.connectorProviders.map(clone),
    ...clone(state.connectorReadiness),
  }));
  router.get('/connectors/my-connections', () => ({
    connections: state.connections.map(clone),
    ...clone(state.connectionsReadiness),
  }));
  router.post('/connectors/oauth/start', ({ req, body }) => {
    requireObject(body);
    const providerId = optionalText(body, 'provider');
    if (!providerId) throw badRequest('provider is required', { field: 'provider' });
    const provider = mustProvider(providerId);
    if (!provider.configured)
      throw new HttpError(409, 'PROVIDER_NOT_CONFIGURED', `${provider.label} is not configured on this service`);
    const returnUrl = optionalText(body, 'returnUrl') ?? '';
    const stateToken = state.nextId('oauth');
    state.pendingOAuth = { ...(state.pendingOAuth ?? {}), [stateToken]: { provider: provider.id, returnUrl } };
    const base = `http://${req.headers.host}`;
    return {
      authorizeUrl: `${base}/connectors/oauth/authorize?provider=${encodeURIComponent(provider.id)}&state=${encodeURIComponent(stateToken)}`,
      state: stateToken,
    };
  });
  // The stand-in for the provider's consent page, opened in the desktop's browser.
  router.get(
    '/connectors/oauth/authorize',
    ({ query }) => {
      const pending = state.pendingOAuth?.[query.get('state') ?? ''];
      if (!pending || pending.provider !== query.get('provider')) {
        return raw(400, '<!doctype html><title>Connector</title><p>Unknown or used authorisation request.</p>', {
          'Content-Type': 'text/html; charset=utf-8',
        });
      }
      delete state.pendingOAuth[query.get('state')];
      state.connections = state.connections.filter((c) => c.provider !== pending.provider);
      state.connections.push({
        provider: pending.provider,
        providerEmail: `qa+${pending.provider}@varnu.test`,
        providerUserId: `${pending.provider}-${Date.now()}`,
      });
      return raw(
        200,
        `<!doctype html><title>Connector</title><p>Connected ${pending.provider}. You can close this tab.</p>`,
        { 'Content-Type': 'text/html; charset=utf-8' },
      );
    },
    { auth: false },
  );
  router.post('/connectors/:provider/test', ({ params }) => {
    mustProvider(params.provider);
    const c = state.connections.find((x) => x.provider === params.provider);
    if (!c) throw new HttpError(409, 'CONNECTOR_NOT_CONNECTED', `${params.provider} is not connected`);
    return { provider: c.provider, providerEmail: c.providerEmail, providerUserId: c.providerUserId, ok: true };
  });
  router.delete('/connectors/:provider', ({ params }) => {
    mustProvider(params.provider);
    const before = state.connections.length;
    state.connections = state.connections.filter((x) => x.provider !== params.provider);
    if (state.connections.length === before)
      throw notFound('CONNECTION_NOT_FOUND', `${params.provider} is not connected`);
    return { disconnected: true, provider: params.provider };
  });

  // Schedules
  const mustSchedule = (id) => {
    const s = state.schedules.find((x) => x.id === id);
    if (!s) throw notFound('SCHEDULE_NOT_FOUND', `No schedule ${id}`);
    return s;
  };
  const targets = (body, into) => {
    for (const key of ['projectId', 'sessionId', 'agentId']) {
      const v = optionalText(body, key);
      if (v !== undefined && v !== '') into[key] = v;
    }
    if (into.projectId) mustProject(state, into.projectId);
    if (into.sessionId) mustSession(state, into.sessionId);
    if (into.agentId && !state.findSessionAgent(into.agentId))
      throw notFound('SESSION_AGENT_NOT_FOUND', `No session agent ${into.agentId}`);
    return into;
  };
  router.get('/schedules', () => ({
    schedules: state.schedules.map(scheduleView),
    ...clone(state.schedulesReadiness),
  }));
  router.get('/schedules/health', () =>
    state.scheduleHealth
      ? clone(state.scheduleHealth)
      : {
          storageReady: true,
          worker: { enabled: true, started: true, waitingForTables: false, lastScanAt: service.startedAt ?? nowIso() },
        },
  );
  router.post('/schedules', ({ body }) => {
    requireObject(body);
    const triggerType = optionalText(body, 'triggerType') ?? 'cron';
    if (!['cron', 'once'].includes(triggerType))
      throw badRequest('triggerType must be cron or once', { field: 'triggerType' });
    const schedule = {
      id: state.nextId('sch'),
      enabled: optionalBool(body, 'enabled') ?? true,
      triggerType,
      cronExpr: null,
      fireAt: null,
      promptText: optionalText(body, 'promptText') ?? '',
      projectId: null,
      sessionId: null,
      agentId: null,
      latestRun: null,
      createdAt: nowIso(),
    };
    if (triggerType === 'cron') {
      const expr = optionalText(body, 'cronExpr');
      if (!expr) throw badRequest('cronExpr is required for a cron schedule', { field: 'cronExpr' });
      schedule.cronExpr = validCron(expr);
    }
    const fireAt = optionalText(body, 'fireAt');
    if (fireAt) {
      if (Number.isNaN(Date.parse(fireAt))) throw badRequest('fireAt must be a date-time text', { field: 'fireAt' });
      schedule.fireAt = fireAt;
    } else if (triggerType === 'once') {
      throw badRequest('fireAt is required for a one-off schedule', { field: 'fireAt' });
    }
    if (schedule.promptText.trim() === '') throw badRequest('promptText must not be empty', { field: 'promptText' });
    targets(body, schedule);
    state.schedules.unshift(schedule);
    return created(scheduleView(schedule));
  });
  router.patch('/schedules/:scheduleId', ({ params, body }) => {
    const schedule = mustSchedule(params.scheduleId);
    requireObject(body);
    const unknown = Object.keys(body).filter((k) => !['enabled', 'promptText', 'cronExpr', 'fireAt'].includes(k));
    if (unknown.length) throw badRequest(`unknown schedule field ${unknown[0]}`, { fields: unknown });
    const patch = {};
    if ('enabled' in body) {
      patch.enabled = optionalBool(body, 'enabled');
      if (patch.enabled === undefined) throw badRequest('enabled must be a boolean', { field: 'enabled' });
    }
    if ('promptText' in body) {
      const text = optionalText(body, 'promptText');
      if (!text || !text.trim()) throw badRequest('promptText must not be empty', { field: 'promptText' });
      patch.promptText = text;
    }
    if ('cronExpr' in body) patch.cronExpr = validCron(optionalText(body, 'cronExpr') ?? '');
    if (Object.keys(patch).length === 0 && !('fireAt' in body)) throw badRequest('the patch names no field');
    if ('fireAt' in body) patch.fireAt = optionalText(body, 'fireAt') ?? null;
    Object.assign(schedule, patch, { updatedAt: nowIso() });
    return scheduleView(schedule);
  });
  router.post('/schedules/:scheduleId/run-now', ({ params, body }) => {
    const schedule = mustSchedule(params.scheduleId);
    const target = targets(isPlainObject(body) ? body : {}, {});
    const sessionId = target.sessionId ?? schedule.sessionId ?? state.sessions.find((s) => s.status === 'ACTIVE')?.id;
    if (!sessionId) throw new HttpError(409, 'NO_SESSION_FOR_RUN', 'No chat to run the schedule in');
    const session = mustSession(state, sessionId);
    const task = createTask(state, session, {
      title: `Scheduled: ${schedule.promptText.slice(0, 60)}`,
      inputText: schedule.promptText,
      sessionAgentId: target.agentId ?? schedule.agentId ?? undefined,
      routeSource: 'schedule',
    });
    schedule.latestRun = { status: 'QUEUED', workspaceTaskId: task.id, startedAt: nowIso() };
    return scheduleView(schedule);
  });
  router.delete('/schedules/:scheduleId', ({ params }) => {
    mustSchedule(params.scheduleId);
    state.schedules = state.schedules.filter((s) => s.id !== params.scheduleId);
    return { deleted: true, id: params.scheduleId };
  });
}
