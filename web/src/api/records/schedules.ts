// Schedules, their runs and health as they come, and what creating or running one takes.

// ---- Records handed to views as they come ----

export interface ScheduleRun {
  status?: string;
  workspaceTaskId?: string;
}
export interface Schedule {
  id?: string;
  enabled?: boolean;
  triggerType?: string;
  cronExpr?: string;
  fireAt?: string;
  promptText?: string;
  nextFiresAt?: string;
  latestRun?: ScheduleRun;
  projectId?: string;
  sessionId?: string;
  agentId?: string;
}
export interface ScheduleList {
  schedules?: Schedule[];
  storageReady?: boolean;
}
export interface ScheduleHealth {
  storageReady?: boolean;
  worker?: { enabled?: boolean; started?: boolean; waitingForTables?: boolean; lastScanAt?: string };
}

// ---- Input records ----

export interface ScheduleDraft {
  triggerType?: string;
  cronExpr?: string;
  fireAt?: string;
  promptText?: string;
  projectId?: string;
  sessionId?: string;
  agentId?: string;
  enabled?: boolean;
}
export interface RunTarget {
  projectId?: string;
  sessionId?: string;
  agentId?: string;
}
