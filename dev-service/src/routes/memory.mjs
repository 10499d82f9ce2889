// Project memory items, artifacts, the multipart upload and downloads.
import {
  HttpError,
  badRequest,
  notFound,
  raw,
  created,
  clone,
  nowIso,
  isPlainObject,
  requireObject,
  requireText,
  optionalText,
  optionalBool,
  optionalTextList,
  oneOf,
  limitParam,
} from '../http-util.mjs';
import { list, artifactView } from './views.mjs';
import { mustProject, mustSession } from './lookups.mjs';

const MEMORY_TYPES = ['FACT', 'PREFERENCE', 'CONSTRAINT', 'DECISION', 'RISK', 'GLOSSARY', 'CUSTOM'];
const VISIBILITIES = ['PRIVATE', 'PROJECT'];
/** Uploaded files up to this size are kept whole so that their download returns them. */
export const KEEP_CONTENT_BYTES = 1024 * 1024;

function memorySummary(items) {
  const count = (f) => items.filter(f).length;
  return {
    total: items.length,
    pinned: count((m) => m.pinned === true),
    synced: count((m) => m.sourceType && m.sourceType !== 'MANUAL'),
    privateCount: count((m) => m.visibility === 'PRIVATE'),
    pending: count((m) => m.approvalStatus === 'PENDING'),
    draft: count((m) => m.approvalStatus === 'DRAFT'),
    rejected: count((m) => m.approvalStatus === 'REJECTED'),
    approved: count((m) => m.approvalStatus === 'APPROVED'),
  };
}

function matchesQuery(item, q) {
  const needle = q.toLowerCase();
  const hay = [item.title, item.content, item.summaryText, ...(Array.isArray(item.tags) ? item.tags : [])]
    .filter((v) => typeof v === 'string')
    .join('\n')
    .toLowerCase();
  return hay.includes(needle);
}

function memoryFields(body, { partial }) {
  requireObject(body);
  const out = {};
  const has = (k) => body[k] !== undefined && body[k] !== null;
  if (!partial || has('content')) out.content = requireText(body, 'content');
  if (!partial || has('title')) {
    const title = optionalText(body, 'title');
    out.title = title && title.trim() ? title : String(out.content ?? '').slice(0, 160);
    if (out.title.length > 160) throw badRequest('title must be at most 160 characters', { field: 'title' });
  }
  if (has('summaryText') || !partial) {
    out.summaryText = optionalText(body, 'summaryText') ?? String(out.content ?? '').slice(0, 4000);
  }
  if (has('memoryType') || !partial) out.memoryType = oneOf(body, 'memoryType', MEMORY_TYPES) ?? 'FACT';
  if (has('visibility') || !partial) out.visibility = oneOf(body, 'visibility', VISIBILITIES) ?? 'PROJECT';
  for (const key of ['sourceSessionId', 'sourceTaskId', 'sourceArtifactId']) {
    if (has(key) || !partial) out[key] = optionalText(body, key) ?? null;
  }
  if (has('tags') || !partial) out.tags = optionalTextList(body, 'tags') ?? [];
  if (has('pinned') || !partial) out.pinned = optionalBool(body, 'pinned') ?? false;
  if (has('importanceScore')) {
    if (typeof body.importanceScore !== 'number' || !Number.isFinite(body.importanceScore))
      throw badRequest('importanceScore must be a number');
    out.importanceScore = body.importanceScore;
  }
  if (has('metadata')) {
    if (!isPlainObject(body.metadata)) throw badRequest('metadata must be an object');
    out.metadata = clone(body.metadata);
  }
  return out;
}

function artifactTypeFor(mime, filename) {
  const m = String(mime ?? '').toLowerCase();
  if (m.startsWith('image/')) return 'IMAGE';
  if (m === 'application/pdf') return 'PDF';
  if (m.includes('spreadsheet') || m === 'text/csv' || /\.(xlsx?|csv)$/i.test(filename ?? '')) return 'SPREADSHEET';
  if (m.startsWith('text/')) return 'DOC';
  return 'FILE';
}

// An output saved to memory points at its item, so clients can show it as already in memory;
// deleting the item drops the pointer again.
function linkArtifact(state, artifactId, memoryItemId) {
  if (!artifactId) return;
  const artifact = state.artifacts.find((a) => a.id === artifactId);
  if (!artifact) return;
  artifact.metadataJson = { ...(isPlainObject(artifact.metadataJson) ? artifact.metadataJson : {}), memoryItemId };
}

function unlinkArtifacts(state, memoryItemId) {
  for (const artifact of state.artifacts) {
    if (isPlainObject(artifact.metadataJson) && artifact.metadataJson.memoryItemId === memoryItemId) {
      artifact.metadataJson = { ...artifact.metadataJson, memoryItemId: null };
    }
  }
}

export function register(router, { state }) {
  router.get('/workspace/projects/:projectId/memory-items', ({ params, query }) => {
    mustProject(state, params.projectId);
    const limit = limitParam(query, 30);
    const visibility = query.get('visibility');
    if (visibility !== null && !VISIBILITIES.includes(visibility))
      throw badRequest('visibility must be PRIVATE or PROJECT', { field: 'visibility' });
    const q = query.get('q');
    let items = state.memoryItems.filter((m) => m.projectId === params.projectId);
    const summary = memorySummary(items);
    if (visibility !== null) items = items.filter((m) => m.visibility === visibility);
    if (q !== null && q.trim() !== '') items = items.filter((m) => matchesQuery(m, q.trim()));
    return { items: items.slice(0, limit).map(clone), summary };
  });
  router.post('/workspace/projects/:projectId/memory-items', ({ params, body }) => {
    mustProject(state, params.projectId);
    const fields = memoryFields(body, { partial: false });
    const at = nowIso();
    const item = {
      id: state.nextId('mem'),
      projectId: params.projectId,
      ...fields,
      sourceType: 'MANUAL',
      importanceScore: fields.importanceScore ?? null,
      approvalStatus: 'APPROVED',
      createdAt: at,
      updatedAt: at,
    };
    state.memoryItems.unshift(item);
    linkArtifact(state, item.sourceArtifactId, item.id);
    return created(clone(item));
  });
  router.patch('/workspace/memory-items/:memoryItemId', ({ params, body }) => {
    const item = state.memoryItems.find((m) => m.id === params.memoryItemId);
    if (!item) throw notFound('MEMORY_ITEM_NOT_FOUND', `No memory item ${params.memoryItemId}`);
    const fields = memoryFields(body, { partial: true });
    if (Object.keys(fields).length === 0) throw badRequest('the patch names no known field');
    Object.assign(item, fields, { updatedAt: nowIso() });
    return clone(item);
  });
  router.delete('/workspace/memory-items/:memoryItemId', ({ params }) => {
    const index = state.memoryItems.findIndex((m) => m.id === params.memoryItemId);
    if (index < 0) throw notFound('MEMORY_ITEM_NOT_FOUND', `No memory item ${params.memoryItemId}`);
    const [removed] = state.memoryItems.splice(index, 1);
    unlinkArtifacts(state, removed.id);
    return { deleted: true, id: params.memoryItemId };
  });

  router.get('/workspace/artifacts', ({ query }) => {
    const limit = limitParam(query, 30);
    const sessionId = query.get('sessionId');
    const projectId = query.get('projectId');
    const items = state.artifacts.filter(
      (a) => (sessionId === null || a.sessionId === sessionId) && (projectId === null || a.projectId === projectId),
    );
    return list(items.slice(0, limit).map(artifactView));
  });

  router.post(
    '/workspace/artifacts/upload',
    ({ parts }) => {
      if (!parts)
        throw new HttpError(415, 'MULTIPART_REQUIRED', 'The upload must be multipart/form-data with a boundary');
      const field = (name) => parts.find((p) => p.name === name && p.filename === null);
      const file = parts.find((p) => p.name === 'file');
      if (!file || file.filename === null)
        throw badRequest('a "file" part with a filename is required', { field: 'file' });
      const projectId = field('projectId')?.text;
      if (projectId === undefined || projectId.trim() === '')
        throw badRequest('projectId is required', { field: 'projectId' });
      mustProject(state, projectId);
      const sessionId = field('sessionId')?.text || null;
      if (sessionId) mustSession(state, sessionId);
      const taskId = field('taskId')?.text || null;
      if (taskId && !state.findTask(taskId)) throw notFound('TASK_NOT_FOUND', `No task ${taskId}`);
      const role = field('role')?.text || 'INPUT';
      const artifact = {
        id: state.nextId('art'),
        projectId,
        sessionId,
        taskId,
        name: file.filename || 'file',
        artifactType: artifactTypeFor(file.contentType, file.filename),
        role,
        mimeType: file.contentType ?? 'application/octet-stream',
        size: file.size,
        sha256: file.sha256,
        createdAt: nowIso(),
        metadataJson: {
          contentKind: file.contentType?.startsWith('text/') ? 'TEXT' : null,
          memoryItemId: null,
          analysisStatus: 'PENDING',
          parserName: null,
          isExtractedText: false,
        },
        content: file.size <= KEEP_CONTENT_BYTES ? file.head : null,
      };
      state.artifacts.unshift(artifact);
      if (sessionId) {
        state.addEvent(sessionId, {
          eventType: 'ARTIFACT_UPLOADED',
          actorKind: 'HUMAN',
          actorLabel: 'QA Operator',
          actorId: 'user-qa',
          title: artifact.name,
          taskId,
          payload: { artifactId: artifact.id, artifactTitle: artifact.name },
        });
      }
      // The page reads `data.id`; the native command also accepts `fileId` and `id`. All are texts.
      return raw(201, { success: true, data: artifactView(artifact), fileId: artifact.id, id: artifact.id });
    },
    { keepBytes: KEEP_CONTENT_BYTES },
  );

  // Opened by the desktop's browser without the bearer token, so it needs none.
  router.get(
    '/workspace/artifacts/:artifactId/download',
    ({ params }) => {
      const artifact = state.artifacts.find((a) => a.id === params.artifactId);
      if (!artifact) throw notFound('ARTIFACT_NOT_FOUND', `No artifact ${params.artifactId}`);
      if (artifact.content === null || artifact.content === undefined) {
        throw new HttpError(410, 'CONTENT_NOT_KEPT', 'This service keeps only the bytes of uploads up to 1 MiB');
      }
      const bytes = Buffer.isBuffer(artifact.content) ? artifact.content : Buffer.from(String(artifact.content));
      const safeName = String(artifact.name).replace(/["\\\r\n]/g, '_');
      return raw(200, bytes, {
        'Content-Type': artifact.mimeType ?? 'application/octet-stream',
        'Content-Disposition': `attachment; filename="${safeName}"; filename*=UTF-8''${encodeURIComponent(artifact.name)}`,
      });
    },
    { auth: false },
  );
}
