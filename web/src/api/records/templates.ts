// The template catalogue: the service's template, its view record, and what starting a chat from one takes
// and answers.

// ---- Service records (every field optional) ----

export interface ServiceTemplate {
  id?: string;
  name?: string;
  category?: string;
  description?: string;
  defaultTaskType?: string;
  defaultMode?: string;
  estimatedCostHint?: unknown;
}

// ---- View records ----

export interface Template {
  id: string;
  title: string;
  category: string;
  description: string;
  estimatedCostUsd: number;
  estimatedDurationS: number;
  usedCount: number;
}

// ---- Results of the facade ----

export interface TemplateStartResult {
  sessionId: string;
  projectId: string;
  taskId?: string;
}

// ---- Input records ----

export interface TemplateStartOptions {
  projectId?: string;
  title?: string;
  inputText?: string;
  templateInputs?: Record<string, unknown>;
}
