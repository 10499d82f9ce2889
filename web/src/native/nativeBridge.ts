// The only place that knows whether the page runs inside the desktop program. Every native call
// has a browser fallback; the runtime's modules are loaded on first use.
import { getAuthToken, getCsrfToken, normalizeBackendUrl } from '../api/core';
import type { DropItem } from '../store/types';
import { matchesOpenPattern, openRefusedText } from './openPattern';
import { internalsKey } from './runtime/internals';
import type { PingResult, ScreenshotResult, UnsubscribeFn, UploadItem } from './types';

export type { PingResult, ScreenshotResult, UnsubscribeFn, UploadItem } from './types';

/** Fixed once: the runtime injects its object before any page script runs. */
const desktopRuntimePresent: boolean =
  typeof window !== 'undefined' && internalsKey in (window as unknown as Record<string, unknown>);

const minModernAndroidVersion = 61;

export function isLegacyAndroid(userAgent?: string): boolean {
  const agent = userAgent ?? (typeof navigator === 'undefined' ? undefined : navigator.userAgent);
  if (typeof agent !== 'string' || !/android/i.test(agent)) return false;
  const match = /(?:chrome|version)\/(\d+)/i.exec(agent);
  if (!match) return true;
  return Number(match[1]) < minModernAndroidVersion;
}

export function isDesktopApp(): boolean {
  return desktopRuntimePresent && !isLegacyAndroid();
}

type CoreModule = typeof import('./runtime/core');
type WindowModule = typeof import('./runtime/window');
type WebviewWindowModule = typeof import('./runtime/webviewWindow');

// Each module is imported once; a failed import is retried by the next call.
let coreModule: Promise<CoreModule> | null = null;
let windowModule: Promise<WindowModule> | null = null;
let webviewWindowModule: Promise<WebviewWindowModule> | null = null;

function once<T>(load: () => Promise<T>, keep: (p: Promise<T> | null) => void): Promise<T> {
  const pending = load();
  keep(pending);
  pending.catch(() => keep(null));
  return pending;
}

function loadCore(): Promise<CoreModule> {
  return (
    coreModule ??
    once(
      () => import('./runtime/core'),
      (p) => (coreModule = p),
    )
  );
}
function loadWindow(): Promise<WindowModule> {
  return (
    windowModule ??
    once(
      () => import('./runtime/window'),
      (p) => (windowModule = p),
    )
  );
}
function loadWebviewWindow(): Promise<WebviewWindowModule> {
  return (
    webviewWindowModule ??
    once(
      () => import('./runtime/webviewWindow'),
      (p) => (webviewWindowModule = p),
    )
  );
}

export async function invokeNative<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  if (!isDesktopApp()) throw new Error(`[shim] ${command} requires the desktop runtime`);
  const core = await loadCore();
  return core.invoke<T>(command, args ?? {});
}

function baseName(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? path : path.slice(slash + 1);
}

export async function uploadDrop(
  paths: string[],
  backendUrl: string,
  sessionId: string | null,
  projectId: string | null,
): Promise<UploadItem[]> {
  if (!isDesktopApp()) {
    const stamp = `local_${Date.now()}`;
    return paths.map((path) => ({
      kind: 'file',
      name: baseName(path),
      mime: 'application/octet-stream',
      size: 0,
      server_id: stamp,
      local_path: path,
    }));
  }
  const args = {
    paths,
    // The native side only strips slashes; the page hands it the same base its own requests use.
    backendUrl: normalizeBackendUrl(backendUrl),
    sessionId: sessionId ?? null,
    projectId: projectId ?? null,
    authToken: getAuthToken() ?? null,
    csrfToken: getCsrfToken() ?? null,
  };
  return invokeNative<UploadItem[]>('upload_drop', { args });
}

export async function captureScreenshot(): Promise<ScreenshotResult> {
  if (!isDesktopApp()) throw new Error('Screenshot capture requires the desktop app');
  return invokeNative<ScreenshotResult>('capture_screenshot');
}

/**
 * Opens an outside address. Addresses outside the open pattern are refused on both sides, and the
 * browser fallback opens with `noopener` so the new page cannot reach this one.
 */
export async function openUrl(url: string): Promise<void> {
  if (isDesktopApp()) {
    await invokeNative<null>('open_url', { url });
    return;
  }
  if (typeof url !== 'string' || !matchesOpenPattern(url)) throw new Error(openRefusedText);
  window.open(url, '_blank', 'noopener,noreferrer');
}

export async function setWindowTitle(title: string): Promise<void> {
  if (typeof document !== 'undefined') document.title = title;
  if (!isDesktopApp()) return;
  const mod = await loadWindow();
  await mod.getCurrentWindow().setTitle(title);
}

const offline: PingResult = { ok: false, latency_ms: 0, status: 0 };

function asPingResult(value: unknown): PingResult {
  if (typeof value !== 'object' || value === null) return { ...offline };
  const record = value as Record<string, unknown>;
  const status = typeof record.status === 'number' ? record.status : 0;
  const latency = typeof record.latency_ms === 'number' ? record.latency_ms : 0;
  return { ok: record.ok === true, latency_ms: latency, status };
}

/** Never rejects: an unreachable service is the offline result. */
export async function pingBackend(baseUrl: string): Promise<PingResult> {
  const url = normalizeBackendUrl(baseUrl);
  if (isDesktopApp()) {
    try {
      return asPingResult(await invokeNative<PingResult>('ping_backend', { url }));
    } catch {
      return { ...offline };
    }
  }
  try {
    const started = performance.now();
    const response = await fetch(`${url.replace(/\/+$/, '')}/health`);
    const latency = Math.round(performance.now() - started);
    return { ok: response.status >= 200 && response.status <= 299, latency_ms: latency, status: response.status };
  } catch {
    return { ...offline };
  }
}

export async function listenNativeFileDrop(callback: (paths: string[]) => void): Promise<UnsubscribeFn> {
  if (!isDesktopApp()) return () => undefined;
  const mod = await loadWebviewWindow();
  return mod.getCurrentWebviewWindow().onDragDropEvent((event) => {
    if (event.type === 'drop') callback(event.paths);
  });
}

export function makeId(prefix = 'd'): string {
  return `${prefix}_${Date.now().toString(36)}_${Math.random().toString(36).slice(2, 6)}`;
}

export function toDropItem(item: UploadItem): DropItem {
  return {
    id: makeId('it'),
    kind: typeof item.mime === 'string' && item.mime.startsWith('image/') ? 'image' : 'file',
    name: item.name ?? 'file',
    mime: item.mime ?? undefined,
    size: item.size,
    serverId: item.server_id ?? undefined,
    localPath: item.local_path,
    uploadedAt: new Date().toISOString(),
    status: 'uploaded',
  };
}
