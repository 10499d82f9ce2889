// The failed task the audit tests retry, and the way to a task's audit through the message menu of its card.
import { deadline } from './deadline.mjs';
import { devPost } from './harness.mjs';

export const failedTask = { id: 'task-import', title: 'Import last quarter sales', sessionId: 'ses-group' };

/** Adds the failed task's card to the seeded group chat; a page loaded (or reloaded) after it shows the card. */
export function addFailedTask(service) {
  return devPost(service, '/__dev/events', {
    sessionId: failedTask.sessionId,
    events: [
      {
        eventType: 'TASK_CREATED',
        title: failedTask.title,
        body: failedTask.title,
        taskId: failedTask.id,
        payload: { status: 'FAILED' },
      },
    ],
  });
}

/**
 * Opens the audit of the task titled `title` from its card's menu; resolves with the drawer once it shows, and by
 * default once it shows that task (`loaded: false` for an audit whose load fails).
 */
export async function openTaskAudit(page, title, { loaded = true } = {}) {
  await page.getByTestId('native-chat-message').filter({ hasText: title }).first().click({ button: 'right' });
  await page.getByTestId('message-context-replay').click();
  const drawer = page.getByTestId('native-task-audit-drawer');
  await drawer.waitFor({ timeout: deadline(10_000) });
  if (loaded) await page.locator('#native-task-audit-title', { hasText: title }).waitFor({ timeout: deadline(10_000) });
  return drawer;
}
