// Texts shared by several views: record defaults (English in both locales) and error prefixes.
import type { BilingualText } from '../text';

/** Record defaults the service layer fills in; English in both locales. */
export const recordDefaults = {
  teamChat: 'Team chat',
  workspaceTask: 'Workspace task',
  output: 'Output',
  source: 'Source',
  approvalNeeded: 'Approval needed',
  taskUpdate: 'Task update',
} as const;

export const commonTexts = {
  backendOffline: { en: 'Backend offline', zh: 'Backend offline' },
  back: { en: 'Back', zh: 'Back' },
  viewAllMembers: { en: 'View all members', zh: 'View all members' },
} satisfies Record<string, BilingualText>;

/** The web-mode hand-over page; it shows before any locale is chosen, so English only. */
export const webRedirectTexts = {
  heading: 'Opening Varnu IM',
  body: 'Loading the same web IM as varnu.app, so chats, tasks, memory, approvals and admin data stay aligned.',
  openNow: 'Open now',
  // The desktop window keeps the app's page: it hands the address to the desktop's browser instead.
  openedHeading: 'Opened in your browser',
  openedBody: 'The web workspace opened in your default browser; this window stays with the app.',
  openAgain: 'Open again',
} as const;
