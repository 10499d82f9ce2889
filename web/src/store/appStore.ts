// The one client-side store: settings, selection, drawers, drop tray, task strip, activity, the composer's draft.
import { create } from 'zustand';
import { defaultBackendUrl } from '../settings';
import { emptyBrowserQaFields, emptyDraft } from './drafts';
import type { AppState, Locale, Theme } from './types';

export const backendUrlKey = 'varnu.backendUrl';
export const themeKey = 'varnu.theme';
export const localeKey = 'varnu.locale';

const maxReplies = 50;
const maxOutputs = 30;

function readSetting(key: string): string | null {
  try {
    const value = window.localStorage.getItem(key);
    return value ? value : null;
  } catch {
    return null;
  }
}

function writeSetting(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage may be full or disabled; the store field still changes.
  }
}

function prefersDark(): boolean {
  try {
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return false;
  }
}

export function initialTheme(): Theme {
  // Stored values are not validated on read; only the themes' own values are ever written.
  const stored = readSetting(themeKey);
  if (stored) return stored as Theme;
  return prefersDark() ? 'dark' : 'light';
}

export function initialLocale(): Locale {
  const stored = readSetting(localeKey);
  return (stored ?? 'en') as Locale;
}

export function initialBackendUrl(): string {
  return readSetting(backendUrlKey) ?? defaultBackendUrl;
}

/**
 * What a sign-out empties: all the store holds of the account that leaves. Its unsent turn (the draft with its
 * mention and workpack, the quote, the tray, the browser-QA fields, the send on its way: the next send would post
 * them for the next account), the chat it had open, its task strip and its activity. The settings (address, theme,
 * language), the service's health and where the window stands (an open drawer, the sidebar) are the device's.
 * A renewed sign-in never comes here: it keeps it all.
 */
export const forgottenAtSignOut = {
  draft: emptyDraft,
  sendInFlight: null,
  browserQa: emptyBrowserQaFields,
  replyingTo: null,
  items: [],
  currentProjectId: null,
  currentSessionId: null,
  currentMemberId: null,
  tasks: [],
  taskAuditId: null,
  replies: [],
  outputs: [],
  unseenActivityCount: 0,
} satisfies Partial<AppState>;

/**
 * What a sign-out keeps: the device's. Every field of the store is either the account's (`forgottenAtSignOut`,
 * with the value it goes back to) or the device's (here); a field of neither is a fault the store's test finds.
 */
export const keptAtSignOut = [
  'backendUrl',
  'theme',
  'locale',
  'openDrawer',
  'mobileSidebarOpen',
  'backend',
  'activityOpen',
] as const satisfies readonly (keyof AppState)[];

/** Builds a fresh store; the page uses the single `useAppStore`, tests build their own. */
export function createAppStore() {
  const backendUrl = initialBackendUrl();
  return create<AppState>()((set) => ({
    backendUrl,
    setBackendUrl: (url) => {
      writeSetting(backendUrlKey, url);
      set({ backendUrl: url });
    },
    theme: initialTheme(),
    setTheme: (theme) => {
      writeSetting(themeKey, theme);
      document.documentElement.classList.toggle('dark', theme === 'dark');
      set({ theme });
    },
    locale: initialLocale(),
    setLocale: (locale) => {
      writeSetting(localeKey, locale);
      set({ locale });
    },
    currentProjectId: null,
    currentSessionId: null,
    currentMemberId: null,
    setCurrent: (selection) =>
      set((state) => {
        const sessionId = 'sessionId' in selection ? (selection.sessionId ?? null) : state.currentSessionId;
        const changed = sessionId !== state.currentSessionId;
        // The first send without a chat makes its quick-drop chat current: that is no change of chat.
        const leftChat = changed && state.currentSessionId !== null;
        return {
          currentProjectId: 'projectId' in selection ? (selection.projectId ?? null) : state.currentProjectId,
          currentSessionId: sessionId,
          currentMemberId: 'memberId' in selection ? (selection.memberId ?? null) : state.currentMemberId,
          // A quote belongs to the chat it was taken from: another chat must not receive it.
          replyingTo: changed ? null : state.replyingTo,
          // Mention and workpack were chosen for the chat left: they are not sent into the next one. The text stays.
          draft: leftChat ? { ...state.draft, routedAgent: null, workpack: null } : state.draft,
        };
      }),
    openDrawer: null,
    setOpenDrawer: (drawer) => set({ openDrawer: drawer }),
    replyingTo: null,
    setReplyingTo: (target) => set({ replyingTo: target }),
    mobileSidebarOpen: false,
    setMobileSidebarOpen: (open) => set({ mobileSidebarOpen: open }),
    backend: { online: false, url: backendUrl },
    setBackend: (health) => set({ backend: health }),
    items: [],
    addItem: (item) => set((state) => ({ items: [item, ...state.items] })),
    updateItem: (id, patch) =>
      set((state) => ({ items: state.items.map((item) => (item.id === id ? { ...item, ...patch } : item)) })),
    removeItem: (id) => set((state) => ({ items: state.items.filter((item) => item.id !== id) })),
    clearItems: () => set({ items: [] }),
    tasks: [],
    setTasks: (tasks) => set({ tasks }),
    upsertTask: (task) =>
      set((state) => {
        const index = state.tasks.findIndex((t) => t.id === task.id);
        if (index < 0) return { tasks: [task, ...state.tasks] };
        const tasks = state.tasks.slice();
        tasks[index] = task;
        return { tasks };
      }),
    taskAuditId: null,
    setTaskAuditId: (id) => set({ taskAuditId: id }),
    activityOpen: false,
    setActivityOpen: (open) =>
      set((state) => ({ activityOpen: open, unseenActivityCount: open ? 0 : state.unseenActivityCount })),
    replies: [],
    appendReply: (reply) =>
      set((state) => ({
        replies: [reply, ...state.replies].slice(0, maxReplies),
        unseenActivityCount: state.activityOpen ? 0 : state.unseenActivityCount + 1,
      })),
    patchReply: (id, delta, streaming) =>
      set((state) => ({
        replies: state.replies.map((reply) =>
          reply.id === id
            ? { ...reply, text: reply.text + delta, streaming: streaming === undefined ? reply.streaming : streaming }
            : reply,
        ),
      })),
    outputs: [],
    appendOutput: (output) =>
      set((state) => ({
        outputs: [output, ...state.outputs].slice(0, maxOutputs),
        unseenActivityCount: state.activityOpen ? 0 : state.unseenActivityCount + 1,
      })),
    unseenActivityCount: 0,
    markActivitySeen: () => set({ unseenActivityCount: 0 }),
    draft: emptyDraft,
    patchDraft: (patch) => set((state) => ({ draft: { ...state.draft, ...patch } })),
    sendInFlight: null,
    startSend: (send) => set({ sendInFlight: send }),
    endSend: (send) => set((state) => (state.sendInFlight === send ? { sendInFlight: null } : {})),
    browserQa: emptyBrowserQaFields,
    patchBrowserQa: (patch) => set((state) => ({ browserQa: { ...state.browserQa, ...patch } })),
    forgetAccount: () => set(forgottenAtSignOut),
  }));
}

export type AppStore = ReturnType<typeof createAppStore>;

export const useAppStore: AppStore = createAppStore();
