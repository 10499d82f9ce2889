// @vitest-environment node
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it, vi } from 'vitest';

const webDir = join(dirname(fileURLToPath(import.meta.url)), '..');

function envFile(name: string): Record<string, string> {
  const entries = readFileSync(join(webDir, name), 'utf8')
    .split('\n')
    .filter((line) => /^[A-Z_]+=/.test(line))
    .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]);
  return Object.fromEntries(entries);
}

async function loadSettings(env: Record<string, string | undefined>) {
  vi.resetModules();
  for (const [key, value] of Object.entries(env)) vi.stubEnv(key, value as string);
  const settings = await import('./settings');
  const core = await import('./api/core');
  return { settings, core };
}

afterEach(() => {
  vi.unstubAllEnvs();
  vi.resetModules();
});

describe('settings', () => {
  it('takes trimmed values from the build environment', async () => {
    const { settings, core } = await loadSettings({
      VITE_DEFAULT_BACKEND_URL: ' https://api.example.test/ ',
      VITE_PRODUCT_WEB_HOSTS: ' Example.test , www.example.test ,',
      VITE_LOCAL_QA_PHONE: '13900000000',
    });
    expect(settings.defaultBackendUrl).toBe('https://api.example.test/');
    expect(settings.productWebHosts).toEqual(['example.test', 'www.example.test']);
    expect(settings.localQaPhone).toBe('13900000000');
    expect(core.normalizeBackendUrl('https://www.example.test/workspace')).toBe('https://api.example.test');
  });

  it('without a default endpoint falls back to the local service, also for the product hosts', async () => {
    const { settings, core } = await loadSettings({
      VITE_DEFAULT_BACKEND_URL: '',
      VITE_PRODUCT_WEB_HOSTS: 'example.test',
    });
    expect(settings.defaultBackendUrl).toBe('');
    expect(core.normalizeBackendUrl(settings.defaultBackendUrl)).toBe('http://127.0.0.1:8080');
    expect(core.normalizeBackendUrl('https://example.test/')).toBe('http://127.0.0.1:8080');
  });

  it('the development build points at dev-service with the QA pair it accepts', () => {
    const development = envFile('.env.development');
    expect(development.VITE_DEFAULT_BACKEND_URL).toBe('http://127.0.0.1:8080');
    expect(development.VITE_LOCAL_QA_PHONE).toMatch(/^\d{11}$/);
    expect([development.VITE_LOCAL_QA_PHONE, development.VITE_LOCAL_QA_CODE]).toEqual(['13800000000', '123456']);
    expect(envFile('.env.production').VITE_DEFAULT_BACKEND_URL).toBeUndefined();
  });
});
