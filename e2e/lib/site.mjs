// A built page (or a fixture folder) served from a loopback origin of its own, through dev-service's
// static serving, so every service call from the page is cross-origin as on the desktop.
import { startStaticSite } from '../../dev-service/src/static.mjs';

/** Tests reach loopback only; a page server on any other address is refused before it listens. */
export function assertLoopback(host) {
  if (!(host === '::1' || host === 'localhost' || /^127\.\d+\.\d+\.\d+$/.test(host))) {
    throw new Error(`refusing to listen on a non-loopback address: ${host}`);
  }
}

/**
 * Serves `root` on `host` (loopback only) and a free port: files as they are, index.html for page
 * paths without an extension, 404 for missing assets. Resolves with { url, port, close }.
 */
export async function startSite({ root, host = '127.0.0.2', port = 0 } = {}) {
  assertLoopback(host);
  return startStaticSite({ root, host, port });
}
