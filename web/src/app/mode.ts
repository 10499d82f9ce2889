// Client mode and the web workspace address, read from the page address and local storage only.
import { isWebAddress } from '../native/openPattern';
import { defaultWebWorkspaceUrl } from '../settings';

export const clientModeKey = 'varnu.clientMode';
export const webImUrlKey = 'varnu.webImUrl';

export type ClientMode = 'native' | 'web';

function stored(key: string): string {
  try {
    return window.localStorage.getItem(key) ?? '';
  } catch {
    return '';
  }
}

function queryParam(name: string): string {
  try {
    return new URLSearchParams(window.location.search).get(name) ?? '';
  } catch {
    return '';
  }
}

function firstNonEmpty(...values: string[]): string {
  return values.find((value) => value !== '') ?? '';
}

/** "web" only for the exact text; everything else is the native client. */
export function resolveClientMode(): ClientMode {
  const mode = firstNonEmpty(queryParam('mode'), stored(clientModeKey), 'native');
  return mode === 'web' ? 'web' : 'native';
}

/**
 * The whole page is sent to this address, so only absolute http(s) addresses are taken;
 * anything else (javascript:, data:, file:) falls back to the product's workspace.
 */
export function normalizeWebImUrl(text: string): string {
  const trimmed = text.trim();
  if (!trimmed || !isWebAddress(trimmed)) return defaultWebWorkspaceUrl;
  const url = new URL(trimmed);
  if (url.pathname === '/' || url.pathname === '') url.pathname = '/workspace';
  return url.toString();
}

export function resolveWebImUrl(): string {
  return normalizeWebImUrl(
    firstNonEmpty(queryParam('webUrl'), queryParam('web'), stored(webImUrlKey), defaultWebWorkspaceUrl),
  );
}
