// Edits of the company profile draft: each change replaces one field's whole text.
import type { CompanyProfile, PriorityStatus } from '../../api';

/** "p" or "g" and the time in milliseconds in base 36. */
export function newEntryId(prefix: 'p' | 'g', now: number = Date.now()): string {
  return `${prefix}${now.toString(36)}`;
}

export const priorityStatuses: readonly PriorityStatus[] = ['now', 'next', 'later'];

export function setValue(draft: CompanyProfile, index: number, text: string): CompanyProfile {
  return { ...draft, values: draft.values.map((value, i) => (i === index ? text : value)) };
}

export function setPriority(
  draft: CompanyProfile,
  index: number,
  change: { title?: string; status?: PriorityStatus },
): CompanyProfile {
  return { ...draft, priorities: draft.priorities.map((p, i) => (i === index ? { ...p, ...change } : p)) };
}

export function setGoal(
  draft: CompanyProfile,
  index: number,
  change: { title?: string; metric?: string },
): CompanyProfile {
  return { ...draft, goals: draft.goals.map((g, i) => (i === index ? { ...g, ...change } : g)) };
}

export function addValue(draft: CompanyProfile, text: string): CompanyProfile {
  return { ...draft, values: [...draft.values, text] };
}

export function addPriority(draft: CompanyProfile, title: string, now?: number): CompanyProfile {
  return { ...draft, priorities: [...draft.priorities, { id: newEntryId('p', now), title, status: 'next' }] };
}

export function addGoal(draft: CompanyProfile, title: string, now?: number): CompanyProfile {
  return { ...draft, goals: [...draft.goals, { id: newEntryId('g', now), title }] };
}
