// Outputs (artifacts): listing, the picker upload and saving one to memory.
import { apiFetch, normalizeBackendUrl } from '../core';
import { toArtifact } from '../mappers';
import { enc, get, given, isObject, itemsOf } from './request';
import type { Artifact, ArtifactQuery, ServiceArtifact, UploadResult, UploadTarget } from '../records/artifacts';
import type { MemoryItem } from '../records/memory';
import { memoryApi } from './memory';

/**
 * The picker upload: one multipart POST through the request core (sign-in renewal and the 401 rule
 * included). Its failure is the service's own error text, or UPLOAD_FAILED_<status>; an answer
 * without an artifact id fails too, since the message would otherwise carry no attachment.
 */
async function upload(base: string, file: Blob & { name?: string }, target: UploadTarget): Promise<UploadResult> {
  const form = new FormData();
  const name = typeof file.name === 'string' && file.name !== '' ? file.name : 'file';
  const typed = file.type ? file : new Blob([file], { type: 'application/octet-stream' });
  form.append('file', typed, name);
  form.append('projectId', target.projectId);
  if (target.sessionId) form.append('sessionId', target.sessionId);
  if (target.taskId) form.append('taskId', target.taskId);
  form.append('role', 'INPUT');
  const { status, body } = await apiFetch(base, '/workspace/artifacts/upload', { method: 'POST', body: form });
  const record = isObject(body) && body.data !== undefined && body.data !== null ? body.data : body;
  const ok = status >= 200 && status <= 299;
  if (!ok || !isObject(record) || record.id === undefined || record.id === null || record.id === '') {
    let message = `UPLOAD_FAILED_${status}`;
    if (isObject(body)) {
      if (typeof body.error === 'string') message = body.error;
      else if (isObject(body.error) && typeof body.error.message === 'string') message = body.error.message;
    }
    throw new Error(message);
  }
  const artifact = toArtifact(normalizeBackendUrl(base), record as ServiceArtifact, target.sessionId ?? '');
  return { ok: true, fileId: artifact.id, url: artifact.downloadUrl, name: artifact.title, artifact };
}

export const artifactsApi = {
  async listArtifacts(base: string, query: ArtifactQuery = {}): Promise<Artifact[]> {
    let path = `/workspace/artifacts?limit=${query.limit || 30}`;
    if (query.sessionId) path += `&sessionId=${enc(query.sessionId)}`;
    if (query.projectId) path += `&projectId=${enc(query.projectId)}`;
    const answer = await get(base, path);
    return itemsOf<ServiceArtifact>(answer).map((artifact) => toArtifact(base, artifact, query.sessionId ?? ''));
  },
  uploadArtifactFile(base: string, file: Blob & { name?: string }, target: UploadTarget): Promise<UploadResult> {
    return upload(base, file, target);
  },
  saveArtifactToMemory(base: string, projectId: string, artifact: Artifact): Promise<MemoryItem> {
    const text = [
      artifact.analysisSummary,
      artifact.analysisPreview,
      `Output: ${artifact.title}`,
      artifact.contentKind ? `Kind: ${artifact.contentKind}` : undefined,
    ]
      .filter((part): part is string => typeof part === 'string' && part !== '')
      .join('\n\n');
    return memoryApi.createMemoryItem(base, projectId, {
      text,
      title: artifact.title,
      memoryType: 'FACT',
      visibility: 'PROJECT',
      sourceSessionId: artifact.sessionId,
      sourceTaskId: artifact.taskId,
      sourceArtifactId: artifact.id,
      tags: ['native-client', 'artifact'],
      metadata: given({
        source: 'native-artifacts-drawer',
        artifactType: artifact.type,
        parserName: artifact.parserName,
      }),
    });
  },
};
