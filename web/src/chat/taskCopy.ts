// What the thread copies into the store's task list, and when.
import type { Task } from '../api';

/** "<id>:<status>:<title>" per task, joined by "|": a change of anything else is not copied. */
export function taskSignature(tasks: readonly Task[]): string {
  return tasks.map((task) => `${task.id}:${task.status}:${task.title}`).join('|');
}

/** The reply target of a message: its id and the first 80 characters of its text. */
export function replyTargetOf(message: { id: string; text: string }): { id: string; text: string } {
  return { id: message.id, text: message.text.slice(0, 80) };
}
