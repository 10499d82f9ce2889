export { startStack, serviceLog, serviceFault, clearServiceFaults, backendUrlKey } from './harness.mjs';
export { launchBrowser, chromiumFlags, chromiumPath } from './browser.mjs';
export { startSite, startSite as startStaticServer, assertLoopback } from './site.mjs';
export { waitForRequests, requestsFor, openSeededChat, seededChat } from './wait.mjs';
export { distDir, repoRoot } from './paths.mjs';
export { deadline, deadlineScale, quietFor, waitFor } from './deadline.mjs';
