export {
  startStack,
  serviceLog,
  serviceFault,
  clearServiceFaults,
  backendUrlKey,
  bodyOf,
  requestBodies,
  devPost,
  devState,
  lastSeq,
} from './harness.mjs';
export { launchBrowser, chromiumFlags, chromiumPath } from './browser.mjs';
export { startSite, assertLoopback } from './site.mjs';
export { waitForRequests, requestsFor, openSeededChat, recordToasts, seededChat, toastShown } from './wait.mjs';
export { distDir, repoRoot } from './paths.mjs';
export { deadline, deadlineScale, quietFor, waitFor } from './deadline.mjs';
export { addFailedTask, failedTask, openTaskAudit } from './tasks.mjs';
