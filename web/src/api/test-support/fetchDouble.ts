// A fetch double for unit tests: answers by route, records every call. No traffic leaves the test.
import { vi } from 'vitest';

export interface RecordedCall {
  method: string;
  url: string;
  /** Path and query after the origin. */
  path: string;
  headers: Record<string, string>;
  credentials: RequestCredentials | undefined;
  /** Parsed JSON body, the FormData, or undefined without a body. */
  body: unknown;
  rawBody: BodyInit | null | undefined;
}

export type Answer = { status?: number; json?: unknown; text?: string } | Error;
type Handler = (call: RecordedCall) => Answer | Promise<Answer>;

interface Route {
  method: string;
  path: string | RegExp;
  answers: (Answer | Handler)[];
}

function headersOf(init: RequestInit | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  const given = init?.headers;
  if (!given) return out;
  if (given instanceof Headers) given.forEach((value, key) => (out[key] = value));
  else if (Array.isArray(given)) for (const [key, value] of given) out[key] = value;
  else Object.assign(out, given);
  return out;
}

export class FetchDouble {
  readonly calls: RecordedCall[] = [];
  private routes: Route[] = [];

  /** Answers `method path` (exact path+query, or a pattern); several answers are used in turn, the last repeats. */
  on(method: string, path: string | RegExp, ...answers: (Answer | Handler)[]): this {
    this.routes.push({ method: method.toUpperCase(), path, answers });
    return this;
  }

  install(): this {
    vi.stubGlobal('fetch', (input: RequestInfo | URL, init?: RequestInit) => this.handle(input, init));
    return this;
  }

  /** The calls as "METHOD /path?query". */
  get lines(): string[] {
    return this.calls.map((call) => `${call.method} ${call.path}`);
  }

  callsTo(method: string, path: string): RecordedCall[] {
    return this.calls.filter((call) => call.method === method && call.path === path);
  }

  private async handle(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
    const url = String(input);
    const parsed = new URL(url);
    const rawBody = init?.body;
    let body: unknown;
    if (typeof rawBody === 'string') {
      try {
        body = JSON.parse(rawBody);
      } catch {
        body = rawBody;
      }
    } else if (rawBody !== undefined && rawBody !== null) body = rawBody;
    const call: RecordedCall = {
      method: (init?.method ?? 'GET').toUpperCase(),
      url,
      path: parsed.pathname + parsed.search,
      headers: headersOf(init),
      credentials: init?.credentials,
      body,
      rawBody,
    };
    this.calls.push(call);
    const route = this.routes.find(
      (candidate) =>
        candidate.method === call.method &&
        (typeof candidate.path === 'string' ? candidate.path === call.path : candidate.path.test(call.path)),
    );
    if (!route)
      return new Response(JSON.stringify({ error: 'NO_ROUTE', message: `${call.method} ${call.path}` }), {
        status: 599,
      });
    const used = this.calls.filter((c) => c !== call && route === this.matchRoute(c)).length;
    const entry = route.answers[Math.min(used, route.answers.length - 1)];
    const answer = typeof entry === 'function' ? await entry(call) : entry;
    if (answer instanceof Error) throw answer;
    const text = answer.text !== undefined ? answer.text : answer.json === undefined ? '' : JSON.stringify(answer.json);
    return new Response(text === '' ? null : text, { status: answer.status ?? 200 });
  }

  private matchRoute(call: RecordedCall): Route | undefined {
    return this.routes.find(
      (candidate) =>
        candidate.method === call.method &&
        (typeof candidate.path === 'string' ? candidate.path === call.path : candidate.path.test(call.path)),
    );
  }
}

/** Counts "varnu-auth-changed" events until `stop` is called. */
export function countAuthEvents(): { readonly count: number; stop: () => void } {
  let count = 0;
  const onEvent = () => {
    count += 1;
  };
  window.addEventListener('varnu-auth-changed', onEvent);
  return {
    get count() {
      return count;
    },
    stop: () => window.removeEventListener('varnu-auth-changed', onEvent),
  };
}

export const testSettings = {
  defaultBackendUrl: 'https://api.varnu.test',
  productWebHosts: ['varnu.app', 'www.varnu.app'],
  defaultWebWorkspaceUrl: 'https://varnu.app/workspace',
  localQaPhone: '13800000000',
  localQaCode: '123456',
};
