// What the resource modules share: small readers of answers, the body rules for optional fields,
// the request verbs over the core, and the reads several resources start from.
import { accountScope, type AccountScope } from '../accountScope';
import { apiRequest, jsonBody, type ApiRequestOptions } from '../core';
import type { ServiceSessionAgent } from '../records/agents';
import type { Loose } from '../records/loose';
import type { ServiceProject, ServiceSession } from '../records/sessions';
import type { ServiceTemplate } from '../records/templates';

export { isObject } from '../guards';

export const enc = encodeURIComponent;

// ---- Small helpers ----

/** Reads a field of an answer; an empty answer (not JSON, or null) fails the operation. */
export function field(answer: unknown, key: string): unknown {
  if (answer === null || answer === undefined) throw new TypeError(`Empty answer from the service (reading ${key})`);
  return (answer as Loose)[key];
}

export function itemsOf<T>(answer: unknown): T[] {
  const items = field(answer, 'items');
  return Array.isArray(items) ? (items as T[]) : [];
}

export function idOf(answer: unknown): string {
  return field(answer, 'id') as string;
}

/** A text value of a context object; a value of another type counts as absent. */
export function ctxText(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** Leaves out fields whose value is absent or null ("as the caller gives it"). */
export function given(fields: Loose): Loose {
  const out: Loose = {};
  for (const [key, value] of Object.entries(fields)) if (value !== undefined && value !== null) out[key] = value;
  return out;
}

/** Leaves out fields whose value is absent, null or the empty text ("omitted when empty"). */
export function nonEmpty(fields: Loose): Loose {
  const out: Loose = {};
  for (const [key, value] of Object.entries(fields)) {
    if (value !== undefined && value !== null && value !== '') out[key] = value;
  }
  return out;
}

// ---- Requests ----

/**
 * A service base with the account its requests belong to. A request made with a plain base belongs to the account
 * signed in when it is made; an operation that makes a request after an await binds its base first
 * (`bindService`), so that a sign-out meanwhile refuses the rest instead of sending it for the next account.
 */
export interface BoundService {
  base: string;
  scope: AccountScope;
}

export type ServiceAt = string | BoundService;

/** Binds `to` to the account signed in now; a bound service stays as it is. */
export function bindService(to: ServiceAt): BoundService {
  return typeof to === 'string' ? { base: to, scope: accountScope() } : to;
}

/** The base URL of `to`. */
export function baseOf(to: ServiceAt): string {
  return typeof to === 'string' ? to : to.base;
}

function request<T>(to: ServiceAt, path: string, options: ApiRequestOptions = {}): Promise<T> {
  if (typeof to === 'string') return apiRequest<T>(to, path, options);
  return apiRequest<T>(to.base, path, { ...options, scope: to.scope });
}

export function get<T = unknown>(to: ServiceAt, path: string): Promise<T> {
  return request<T>(to, path);
}

export function post<T = unknown>(to: ServiceAt, path: string, body: unknown): Promise<T> {
  return request<T>(to, path, jsonBody('POST', body));
}

export function patch<T = unknown>(to: ServiceAt, path: string, body: unknown): Promise<T> {
  return request<T>(to, path, jsonBody('PATCH', body));
}

export function del<T = unknown>(to: ServiceAt, path: string): Promise<T> {
  return request<T>(to, path, { method: 'DELETE' });
}

export async function orEmptyList<T>(read: Promise<T[]>): Promise<T[]> {
  try {
    return await read;
  } catch {
    return [];
  }
}

export function timeValue(text: string): number {
  const parsed = Date.parse(text);
  return Number.isNaN(parsed) ? Number.POSITIVE_INFINITY : parsed;
}

// ---- Internal steps ----

export async function fetchProjects(base: ServiceAt): Promise<ServiceProject[]> {
  return itemsOf<ServiceProject>(await get(base, '/workspace/projects'));
}

export async function fetchSessions(base: ServiceAt): Promise<ServiceSession[]> {
  const items = itemsOf<ServiceSession>(await get(base, '/workspace/sessions?limit=80&slim=true&withTotal=false'));
  return items.filter((session) => (session.status ?? 'ACTIVE') !== 'DELETED');
}

export async function fetchSessionAgents(base: ServiceAt, sessionId: string): Promise<ServiceSessionAgent[]> {
  if (!sessionId) return [];
  try {
    const items = itemsOf<ServiceSessionAgent>(await get(base, `/workspace/sessions/${enc(sessionId)}/session-agents`));
    return items.filter((agent) => String(agent.status ?? 'ACTIVE').toUpperCase() !== 'ARCHIVED');
  } catch {
    return [];
  }
}

export async function fetchTemplateLists(base: ServiceAt) {
  const [task, collaboration, approval] = await Promise.all([
    orEmptyList(get(base, '/workspace/templates').then((a) => itemsOf<ServiceTemplate>(a))),
    orEmptyList(get(base, '/workspace/collaboration-templates').then((a) => itemsOf<ServiceTemplate>(a))),
    orEmptyList(get(base, '/workspace/approval-strategy-templates').then((a) => itemsOf<ServiceTemplate>(a))),
  ]);
  return { task, collaboration, approval };
}
