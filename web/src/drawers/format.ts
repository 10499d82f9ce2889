// Dates of the drawers' rows in the environment's default format. A value that does not parse is
// left out (empty text), never shown as "Invalid Date".

function parsed(value: unknown): Date | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value;
  if (typeof value !== 'string' && typeof value !== 'number') return null;
  if (typeof value === 'string' && value.trim() === '') return null;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

export function localDate(value: unknown): string {
  return parsed(value)?.toLocaleDateString() ?? '';
}

export function localDateTime(value: unknown): string {
  return parsed(value)?.toLocaleString() ?? '';
}

/** Joins the parts that are not empty with " · ". */
export function dotted(...parts: Array<string | null | undefined>): string {
  return parts.filter((part): part is string => typeof part === 'string' && part !== '').join(' · ');
}
