// A tiny method + path-pattern router. Patterns use ":name" segments; the raw
// segments are percent-decoded, since the client encodes ids as URI components.
import { HttpError } from './http-util.mjs';

export class Router {
  constructor() {
    this.routes = [];
  }

  add(method, pattern, handler, options = {}) {
    const segments = pattern.split('/').filter(Boolean);
    this.routes.push({ method, pattern, segments, handler, options });
    return this;
  }

  get(p, h, o) {
    return this.add('GET', p, h, o);
  }
  post(p, h, o) {
    return this.add('POST', p, h, o);
  }
  patch(p, h, o) {
    return this.add('PATCH', p, h, o);
  }
  delete(p, h, o) {
    return this.add('DELETE', p, h, o);
  }

  /** Returns {route, params}, or {methodMismatch: true} when only the method differs, or null. */
  match(method, rawPath) {
    const parts = rawPath.split('/').filter(Boolean);
    let pathMatched = false;
    for (const route of this.routes) {
      const params = matchSegments(route.segments, parts);
      if (!params) continue;
      if (route.method !== method) {
        pathMatched = true;
        continue;
      }
      return { route, params };
    }
    return pathMatched ? { methodMismatch: true } : null;
  }
}

function matchSegments(pattern, parts) {
  if (pattern.length !== parts.length) return null;
  const params = {};
  for (let i = 0; i < pattern.length; i += 1) {
    const seg = pattern[i];
    if (seg.startsWith(':')) {
      try {
        params[seg.slice(1)] = decodeURIComponent(parts[i]);
      } catch {
        throw new HttpError(400, 'BAD_PATH', `path segment is not valid percent-encoding: ${parts[i]}`);
      }
    } else if (seg !== parts[i]) {
      return null;
    }
  }
  return params;
}
