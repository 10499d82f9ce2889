// In-memory workspace state. Every write route changes these records, so a later
// read returns what was written.
import { defaultFixtures, emptyFixtures } from './fixtures.mjs';
import { namedSeeds } from './seeds.mjs';
import { clone, nowIso } from './http-util.mjs';
import { eventRecord } from './records.mjs';

export function fixturesFor(seed) {
  if (seed === undefined || seed === null || seed === 'default') return defaultFixtures();
  if (seed === 'empty') return emptyFixtures();
  if (typeof seed === 'string' && Object.hasOwn(namedSeeds, seed)) return namedSeeds[seed](defaultFixtures());
  if (typeof seed === 'function') return seed(defaultFixtures());
  if (typeof seed === 'object' && !Array.isArray(seed)) return { ...defaultFixtures(), ...clone(seed) };
  throw new Error(`unknown seed: ${String(seed)}`);
}

export class WorkspaceState {
  constructor(seed) {
    this.load(seed);
  }

  load(seed) {
    const f = fixturesFor(seed);
    this.users = f.users ?? [];
    this.projects = f.projects ?? [];
    this.sessions = f.sessions ?? [];
    this.sessionAgents = f.sessionAgents ?? [];
    this.tasks = f.tasks ?? [];
    this.traces = f.traces ?? {};
    this.handoffs = f.handoffs ?? {};
    this.approvals = f.approvals ?? [];
    this.events = f.events ?? {};
    this.memoryItems = f.memoryItems ?? [];
    this.artifacts = f.artifacts ?? [];
    this.taskTemplates = f.taskTemplates ?? [];
    this.collaborationTemplates = f.collaborationTemplates ?? [];
    this.approvalStrategyTemplates = f.approvalStrategyTemplates ?? [];
    this.catalog = f.catalog ?? [];
    this.humans = f.humans ?? [];
    this.connectorProviders = f.connectorProviders ?? [];
    this.connections = f.connections ?? [];
    this.schedules = f.schedules ?? [];
    // Readiness the connector and schedule answers report. Each object is sent as it stands, so a
    // seed can set a flag false or leave it out; `scheduleHealth` null means a running worker
    // whose last scan is the service's start.
    this.connectorReadiness = f.connectorReadiness ?? {
      storageReady: true,
      tokenCryptoReady: true,
      tokenCryptoReason: null,
      runtimeReady: true,
    };
    this.connectionsReadiness = f.connectionsReadiness ?? { storageReady: true };
    this.schedulesReadiness = f.schedulesReadiness ?? { storageReady: true };
    this.scheduleHealth = f.scheduleHealth ?? null;
    this.sessionMemory = f.sessionMemory ?? {};
    this.workflows = f.workflows ?? {};
    this.usage = f.usage ?? { monthTokens: 0 };
    this.counter = 0;
  }

  /** A fresh id such as "ses-7"; the counter is shared so ids never repeat within a state. */
  nextId(prefix) {
    this.counter += 1;
    return `${prefix}-${Date.now().toString(36)}${this.counter}`;
  }

  findProject(id) {
    return this.projects.find((p) => p.id === id);
  }
  findSession(id) {
    return this.sessions.find((s) => s.id === id);
  }
  findTask(id) {
    return this.tasks.find((t) => t.id === id);
  }
  findSessionAgent(id) {
    return this.sessionAgents.find((a) => a.id === id);
  }

  eventsOf(sessionId) {
    if (!this.events[sessionId]) this.events[sessionId] = [];
    return this.events[sessionId];
  }

  /** Appends an event, filling the fields the client reads, and touches the session. */
  addEvent(sessionId, fields) {
    const createdAt = fields.createdAt ?? nowIso();
    const event = eventRecord(sessionId, { ...fields, id: fields.id ?? this.nextId('ev') }, createdAt);
    this.eventsOf(sessionId).push(event);
    const session = this.findSession(sessionId);
    if (session) {
      session.lastActivityAt = createdAt;
      session.updatedAt = createdAt;
    }
    return event;
  }

  activeAgentsOf(sessionId) {
    return this.sessionAgents.filter(
      (a) => a.sessionId === sessionId && String(a.status ?? '').toUpperCase() !== 'ARCHIVED',
    );
  }
}
