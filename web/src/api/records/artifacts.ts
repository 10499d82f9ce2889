// Outputs (artifacts): the service's artifact, its view record, and what a listing or the picker upload takes
// and answers.

// ---- Service records (every field optional) ----

export interface ServiceArtifact {
  id?: string;
  sessionId?: string;
  taskId?: string;
  name?: string;
  artifactType?: string;
  createdAt?: string;
  metadataJson?: unknown;
}

// ---- View records ----

export interface Artifact {
  id: string;
  sessionId: string;
  taskId?: string;
  type: string;
  memoryItemId?: string;
  contentKind?: string;
  analysisStatus?: string;
  analysisSummary?: string;
  analysisPreview?: string;
  parserName?: string;
  isExtractedText: boolean;
  title: string;
  downloadUrl: string;
  createdAt: string;
}

// ---- Results of the facade ----

export interface UploadResult {
  ok: true;
  fileId: string;
  url: string;
  name: string;
  artifact: Artifact;
}

// ---- Input records ----

export interface ArtifactQuery {
  limit?: number;
  sessionId?: string;
  projectId?: string;
}
export interface UploadTarget {
  projectId: string;
  sessionId?: string;
  taskId?: string;
}
