// The store's own records.
import type { Task } from '../api';
import type { BrowserQaFields, ComposerDraft, SendInFlight } from './drafts';

export type Theme = 'light' | 'dark';
export type Locale = 'en' | 'zh';

export const drawerKeys = [
  'memory',
  'artifacts',
  'settings',
  'notifications',
  'neural',
  'members',
  'templates',
  'company',
  'connectors',
  'schedules',
  'workflow',
] as const;
export type DrawerKey = (typeof drawerKeys)[number];

export interface ReplyTarget {
  id: string;
  text: string;
}

export interface BackendHealth {
  online: boolean;
  latencyMs?: number;
  url: string;
}

export interface ActivityReply {
  id: string;
  agentName: string;
  text: string;
  streaming: boolean;
  receivedAt: string;
}

export interface ActivityOutput {
  id: string;
  title: string;
  type: string;
  downloadUrl: string;
  receivedAt: string;
}

export type DropItemKind = 'file' | 'image' | 'url' | 'text' | 'voice' | 'screenshot';
export type DropItemStatus = 'uploading' | 'uploaded' | 'failed';

/** One drop-tray entry. */
export interface DropItem {
  id: string;
  kind: DropItemKind;
  name: string;
  mime?: string;
  size?: number;
  serverId?: string;
  localPath?: string;
  sessionId?: string;
  uploadedAt: string;
  status: DropItemStatus;
  error?: string;
}

export interface CurrentSelection {
  projectId?: string | null;
  sessionId?: string | null;
  memberId?: string | null;
}

export interface AppState {
  backendUrl: string;
  setBackendUrl: (url: string) => void;
  theme: Theme;
  setTheme: (theme: Theme) => void;
  locale: Locale;
  setLocale: (locale: Locale) => void;
  currentProjectId: string | null;
  currentSessionId: string | null;
  currentMemberId: string | null;
  setCurrent: (selection: CurrentSelection) => void;
  openDrawer: DrawerKey | null;
  setOpenDrawer: (drawer: DrawerKey | null) => void;
  replyingTo: ReplyTarget | null;
  setReplyingTo: (target: ReplyTarget | null) => void;
  mobileSidebarOpen: boolean;
  setMobileSidebarOpen: (open: boolean) => void;
  backend: BackendHealth;
  setBackend: (health: BackendHealth) => void;
  items: DropItem[];
  addItem: (item: DropItem) => void;
  updateItem: (id: string, patch: Partial<DropItem>) => void;
  removeItem: (id: string) => void;
  clearItems: () => void;
  tasks: Task[];
  setTasks: (tasks: Task[]) => void;
  upsertTask: (task: Task) => void;
  taskAuditId: string | null;
  setTaskAuditId: (id: string | null) => void;
  activityOpen: boolean;
  setActivityOpen: (open: boolean) => void;
  replies: ActivityReply[];
  appendReply: (reply: ActivityReply) => void;
  patchReply: (id: string, delta: string, streaming?: boolean) => void;
  outputs: ActivityOutput[];
  appendOutput: (output: ActivityOutput) => void;
  unseenActivityCount: number;
  markActivitySeen: () => void;
  /** The composer's unsent turn (see drafts.ts). */
  draft: ComposerDraft;
  patchDraft: (patch: Partial<ComposerDraft>) => void;
  /** The composer's send on its way, none while no send runs. */
  sendInFlight: SendInFlight | null;
  startSend: (send: SendInFlight) => void;
  /** Ends `send`; a later send that took its place (after a sign-out) stays. */
  endSend: (send: SendInFlight) => void;
  browserQa: BrowserQaFields;
  patchBrowserQa: (patch: Partial<BrowserQaFields>) => void;
  /** A sign-out: forgets what belonged to the account that left (`forgottenAtSignOut`). */
  forgetAccount: () => void;
}
