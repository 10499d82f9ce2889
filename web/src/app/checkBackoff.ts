// The sign-in check that keeps failing for a reason other than a refused token (a service answering 500, an HTML
// error page, an address that does not answer): the check drops the tokens, the sign-in page signs in again by
// itself against a local service, and the next check fails the same way. Unchecked, that loop signed in hundreds
// of times a minute. Each failing check in a row allows one automatic sign-in, later each time.
import { ApiRequestError, AuthRequiredError } from '../api/errors';

/** The wait before the automatic sign-in after the n-th failing check in a row (the last one repeats). */
export const checkRetryDelaysMs = [0, 10_000, 20_000, 40_000, 60_000] as const;

/** Longest part of the check's error shown on the sign-in page. */
export const maxCheckDetailLength = 160;

export interface CheckFailures {
  /** Failing checks in a row. */
  count: number;
  /** When the last one failed (ms since the epoch). */
  at: number;
  /** Whether the automatic sign-in that the last failure allows is still to come. */
  allowed: boolean;
}

/** Counts one more failing check at `now`. */
export function failedAgain(previous: CheckFailures | null, now: number): CheckFailures {
  return { count: (previous?.count ?? 0) + 1, at: now, allowed: true };
}

/** Ms until the automatic sign-in may start, or null when the failures allow none now. */
export function autoSignInDelay(failures: CheckFailures | null, now: number): number | null {
  if (failures === null) return 0;
  if (!failures.allowed) return null;
  const wait = checkRetryDelaysMs[Math.min(failures.count, checkRetryDelaysMs.length) - 1];
  return Math.max(0, failures.at + wait - now);
}

/** The check's error as one short line of text (a service message may hold a whole page). */
export function checkFailureDetail(error: unknown): string {
  const raw = error instanceof Error ? error.message : error === undefined || error === null ? '' : String(error);
  const line = raw.replace(/\s+/gu, ' ').trim() || 'UNKNOWN_ERROR';
  const chars = Array.from(line);
  return chars.length > maxCheckDetailLength ? `${chars.slice(0, maxCheckDetailLength - 1).join('')}…` : line;
}

/** Whether the check failed because the service refused the token: the plain sign-out of the sign-in rules. */
export function isRefusedToken(error: unknown): boolean {
  return error instanceof AuthRequiredError || (error instanceof ApiRequestError && error.status === 401);
}
