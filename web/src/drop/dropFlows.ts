// How things get into the drop tray: chosen files, links and texts, screenshots and native file drops. An upload
// belongs to the account signed in when it started (`accountScope`): once that account has signed out, what its
// upload answers adds, marks, refreshes and announces nothing, and no further upload of it starts.
import type { QueryClient } from '@tanstack/react-query';
import { accountScope, isAccountEnded } from '../api/accountScope';
import { invalidateRoots, queryRoots } from '../api/queries';
import { announce, textFor, toast, useAppStore, type DropItem } from '../store';
import { backendApi, captureScreenshot, makeId, toDropItem, uploadDrop } from './service';
import { addedAnnouncement, dropTexts as T, uploadingAnnouncement } from '../store/texts';

function nowIso(): string {
  return new Date().toISOString();
}

function messageOf(failure: unknown, fallback: string): string {
  if (failure instanceof Error) return failure.message;
  return fallback;
}

function refreshArtifacts(client: QueryClient): Promise<void> {
  return invalidateRoots(client, queryRoots.nativeArtifacts);
}

/** The project uploads from the drop zone go to. */
export async function resolveUploadProject(): Promise<string> {
  const { currentProjectId, currentSessionId, backendUrl } = useAppStore.getState();
  if (currentProjectId) return currentProjectId;
  const home = await backendApi.workspaceHome(backendUrl);
  const fromSession = currentSessionId ? home.sessions.find((s) => s.id === currentSessionId)?.projectId : undefined;
  const projectId = fromSession || home.projects[0]?.id;
  if (!projectId) throw new Error('PROJECT_REQUIRED_FOR_UPLOAD');
  return projectId;
}

/** Uploads files from the picker or an in-page drop, one tray item per file. */
export async function uploadChosenFiles(files: readonly File[], client: QueryClient): Promise<void> {
  if (files.length === 0) return;
  const scope = accountScope();
  const { backendUrl, locale, currentSessionId, addItem, updateItem } = useAppStore.getState();
  announce(uploadingAnnouncement(files.length, locale));
  const items: DropItem[] = files.map((file) => ({
    id: makeId('it'),
    kind: file.type.startsWith('image/') ? 'image' : 'file',
    name: file.name,
    mime: file.type || undefined,
    size: file.size,
    sessionId: currentSessionId ?? undefined,
    uploadedAt: nowIso(),
    status: 'uploading',
  }));
  items.forEach((item) => addItem(item));
  try {
    const projectId = await scope.guard(resolveUploadProject());
    await Promise.all(
      files.map(async (file, index) => {
        const result = await scope.guard(
          backendApi.uploadArtifactFile(backendUrl, file, { projectId, sessionId: currentSessionId ?? undefined }),
        );
        updateItem(items[index].id, { status: 'uploaded', serverId: result.fileId });
      }),
    );
  } catch (failure) {
    if (isAccountEnded(failure)) return;
    // The whole batch is marked failed; uploads still running may turn their own item back.
    const error = messageOf(failure, 'upload failed');
    items.forEach((item) => updateItem(item.id, { status: 'failed', error }));
    announce(textFor(T.uploadFailed, locale));
    return;
  }
  await refreshArtifacts(client);
  if (!scope.ended) announce(addedAnnouncement(files.length, locale));
}

/** A link becomes a "url" item named after its host, anything else a "text" item; nothing is uploaded. */
export function addLinkOrText(text: string): boolean {
  const { locale, currentSessionId, addItem } = useAppStore.getState();
  const trimmed = text.trim();
  let item: Pick<DropItem, 'kind' | 'name'>;
  if (/^https?:\/\//i.test(trimmed)) {
    let host: string;
    try {
      host = new URL(trimmed).hostname;
    } catch {
      return false;
    }
    if (!host) return false;
    item = { kind: 'url', name: host };
  } else {
    item = { kind: 'text', name: text.slice(0, 80) };
  }
  addItem({
    id: makeId('it'),
    ...item,
    sessionId: currentSessionId ?? undefined,
    uploadedAt: nowIso(),
    status: 'uploaded',
  });
  announce(textFor(T.addedToTray, locale));
  return true;
}

/** The screenshot button: capture, add, upload through the native command; failures become toasts. */
export async function captureScreenshotToTray(client: QueryClient): Promise<void> {
  const scope = accountScope();
  const { locale } = useAppStore.getState();
  announce(textFor(T.selectRegion, locale));
  let addedId: string | null = null;
  try {
    const shot = await scope.guard(captureScreenshot());
    if (!shot || typeof shot.local_path !== 'string' || shot.local_path === '') {
      throw new Error('SCREENSHOT_PATH_MISSING');
    }
    const { backendUrl, currentSessionId, addItem, updateItem } = useAppStore.getState();
    const item: DropItem = {
      id: makeId('it'),
      kind: 'screenshot',
      name: shot.name || 'screenshot.png',
      mime: shot.mime || 'image/png',
      size: shot.size,
      localPath: shot.local_path,
      sessionId: currentSessionId ?? undefined,
      uploadedAt: nowIso(),
      status: 'uploading',
    };
    addItem(item);
    addedId = item.id;
    const projectId = await scope.guard(resolveUploadProject());
    const uploaded = await scope.guard(uploadDrop([shot.local_path], backendUrl, currentSessionId, projectId));
    updateItem(item.id, { status: 'uploaded', serverId: uploaded[0]?.server_id ?? undefined });
    await scope.guard(refreshArtifacts(client));
    announce(textFor(T.screenshotAdded, locale));
  } catch (failure) {
    if (isAccountEnded(failure)) return;
    const message = failure instanceof Error ? failure.message : String(failure);
    // An item left "uploading" after its upload failed would never change again.
    if (addedId !== null) useAppStore.getState().updateItem(addedId, { status: 'failed', error: message });
    if (/cancel/i.test(message)) toast.info(textFor(T.screenshotCancelled, locale));
    else toast.error(textFor(T.screenshotFailed, locale) + message);
  }
}

export interface NativeDropContext {
  backendUrl: string;
  sessionId: string | null;
  projectId: string | null;
}

/** One native drop: one upload_drop call for all its files; a refused upload adds nothing. */
export async function handleNativeDrop(
  paths: readonly string[],
  context: NativeDropContext,
  client: QueryClient,
): Promise<void> {
  if (paths.length === 0) return;
  const scope = accountScope();
  let uploaded;
  try {
    // A sign-out while the files are on their way: the tray that would take them is the next account's.
    uploaded = await scope.guard(uploadDrop([...paths], context.backendUrl, context.sessionId, context.projectId));
  } catch {
    return;
  }
  const { addItem } = useAppStore.getState();
  for (const result of uploaded) addItem({ ...toDropItem(result), sessionId: context.sessionId ?? undefined });
  await refreshArtifacts(client);
}
