// Row times of the chat list: the clock time for today, "<month>/<day>" for other days.

function sameLocalDate(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/** The empty text for a missing or unreadable timestamp. */
export function formatChatTime(
  timestamp: string | number | Date | null | undefined,
  locale: string,
  now: Date = new Date(),
): string {
  if (timestamp === null || timestamp === undefined || timestamp === '') return '';
  const date = timestamp instanceof Date ? timestamp : new Date(timestamp);
  if (Number.isNaN(date.getTime())) return '';
  if (sameLocalDate(date, now)) {
    return locale === 'zh'
      ? date.toLocaleTimeString('zh-CN', { hour: '2-digit', minute: '2-digit' })
      : date.toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit' });
  }
  return `${date.getMonth() + 1}/${date.getDate()}`;
}
