// Debian's chromium through playwright-core: headless, closed-network flags, a fresh profile.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const chromiumPath = process.env.VARNU_CHROMIUM ?? '/usr/bin/chromium';

export const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * Launches chromium with a fresh --user-data-dir. `hostMap` maps host names to loopback
 * addresses through --host-resolver-rules; every other name except localhost fails to resolve
 * without a DNS query, so no test traffic leaves loopback.
 */
export async function launchBrowser({ hostMap = {}, viewport = { width: 1100, height: 720 }, locale = 'en-US' } = {}) {
  for (const [name, address] of Object.entries(hostMap)) {
    if (!/^127\.\d+\.\d+\.\d+$/.test(address)) throw new Error(`host ${name} must map to loopback, not ${address}`);
  }
  const rules = Object.entries(hostMap).map(([name, address]) => `MAP ${name} ${address}`);
  rules.push('MAP * ~NOTFOUND', 'EXCLUDE localhost', 'EXCLUDE 127.*');
  const args = [...chromiumFlags, `--host-resolver-rules=${rules.join(', ')}`];
  const profile = await mkdtemp(path.join(os.tmpdir(), 'varnu-e2e-profile-'));
  // launchPersistentContext is how playwright takes a --user-data-dir of our own.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args,
    viewport,
    locale,
  });
  return {
    context,
    async close() {
      await context.close().catch(() => undefined);
      await rm(profile, { recursive: true, force: true });
    },
  };
}
