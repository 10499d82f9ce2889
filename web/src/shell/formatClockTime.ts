export function formatClockTime(timestamp: string | number | Date, locale: string): string {
  const date = timestamp instanceof Date ? timestamp : new Date(timestamp);
  if (Number.isNaN(date.getTime())) return '';
  return locale === 'zh'
    ? date.toLocaleTimeString('zh-CN', { hour: '2-digit', minute: '2-digit' })
    : date.toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit' });
}
