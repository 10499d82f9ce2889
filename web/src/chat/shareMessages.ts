import { replaceEqualDeep } from '@tanstack/react-query';

interface WithMessages {
  messages: ReadonlyArray<{ id: string }>;
}

function hasMessages(value: unknown): value is WithMessages {
  return typeof value === 'object' && value !== null && Array.isArray((value as WithMessages).messages);
}

/**
 * Structural sharing for a chat's detail that matches messages by id, not by place: the thread reads a window of
 * the newest events, so one new message shifts every row by one, and place-by-place sharing would hand the
 * memoised rows new objects for unchanged messages.
 */
export function shareMessagesById(oldData: unknown, newData: unknown): unknown {
  const shared = replaceEqualDeep(oldData, newData);
  if (shared === oldData || !hasMessages(oldData) || !hasMessages(shared)) return shared;
  const previous = new Map(oldData.messages.map((m) => [m.id, m]));
  let reused = false;
  const messages = shared.messages.map((m) => {
    const before = previous.get(m.id);
    if (!before || before === m) return m;
    const kept = replaceEqualDeep(before, m);
    if (kept === before) reused = true;
    return kept;
  });
  return reused ? { ...shared, messages } : shared;
}
