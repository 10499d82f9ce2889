// dev-service's request log, read the same way by both test layers (the browser tests through e2e/lib). Loads
// nothing of the desktop harness, so the browser tests load no WebDriver or session code through it.
import assert from 'node:assert/strict';

// The request log of the dev-service at `at` (its address, or a started service, whose `url` is taken) since `since`
// (a seq), optionally one method and path (a glob).
export async function serviceLog(at, { since = 0, method, path: p } = {}) {
  const base = typeof at === 'string' ? at : at.url;
  const q = new URLSearchParams({ since: String(since) });
  if (method) q.set('method', method);
  if (p) q.set('path', p);
  const res = await fetch(`${base}/__dev/log?${q}`);
  assert.equal(res.status, 200);
  return (await res.json()).data.entries;
}

// The seq of the newest entry of the log at `at` (as for serviceLog), 0 when it is empty.
export async function lastSeq(at) {
  return (await serviceLog(at)).reduce((max, e) => Math.max(max, e.seq), 0);
}
