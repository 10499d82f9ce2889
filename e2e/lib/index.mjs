export { startStack, serviceLog, serviceFault, clearServiceFaults, backendUrlKey } from './harness.mjs';
export { launchBrowser, chromiumFlags, chromiumPath } from './browser.mjs';
export { startStaticServer } from './static-server.mjs';
export { distDir, repoRoot } from './paths.mjs';
