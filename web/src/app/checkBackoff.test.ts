import { describe, expect, it } from 'vitest';
import { ApiRequestError, AuthRequiredError } from '../api/errors';
import {
  autoSignInDelay,
  checkFailureDetail,
  checkRetryDelaysMs,
  failedAgain,
  isRefusedToken,
  maxCheckDetailLength,
  type CheckFailures,
} from './checkBackoff';

describe('automatic sign-ins after failing checks', () => {
  it.each<[string, CheckFailures | null, number, number | null]>([
    ['no failure: at once', null, 0, 0],
    ['the first failure: at once', { count: 1, at: 1_000, allowed: true }, 1_000, 0],
    ['the second: after 10 s', { count: 2, at: 1_000, allowed: true }, 1_000, 10_000],
    ['the second, 4 s on: the rest', { count: 2, at: 1_000, allowed: true }, 5_000, 6_000],
    ['the third: after 20 s', { count: 3, at: 0, allowed: true }, 0, 20_000],
    ['the ninth: the longest wait', { count: 9, at: 0, allowed: true }, 0, 60_000],
    ['long past its wait: at once', { count: 3, at: 0, allowed: true }, 90_000, 0],
    ['made already: none', { count: 1, at: 0, allowed: false }, 90_000, null],
  ])('%s', (_name, failures, now, delay) => {
    expect(autoSignInDelay(failures, now)).toBe(delay);
  });

  it('allows at most three sign-ins in any 20 s while every check fails at once', () => {
    // Each sign-in is followed by a check that fails the moment it is made.
    let failures: CheckFailures | null = failedAgain(null, 0);
    const signIns: number[] = [];
    let now = 0;
    for (let i = 0; i < 20; i += 1) {
      now += autoSignInDelay(failures, now) ?? 0;
      signIns.push(now);
      failures = failedAgain(failures, now);
    }
    for (const start of signIns)
      expect(signIns.filter((t) => t >= start && t < start + 20_000).length).toBeLessThanOrEqual(3);
    expect(Math.max(...checkRetryDelaysMs)).toBe(checkRetryDelaysMs.at(-1));
  });

  it('counts failures in a row and allows one sign-in for each', () => {
    const first = failedAgain(null, 5);
    expect(first).toEqual({ count: 1, at: 5, allowed: true });
    expect(failedAgain({ ...first, allowed: false }, 9)).toEqual({ count: 2, at: 9, allowed: true });
  });
});

describe('what the sign-in page says of the failure', () => {
  it.each([
    [
      new ApiRequestError({ error: { message: 'injected status 500' } }, 'GET /auth/me failed (500)', 500),
      'injected status 500',
    ],
    [new ApiRequestError(null, 'GET /auth/me failed (503)', 503), 'GET /auth/me failed (503)'],
    [new TypeError('Failed to fetch'), 'Failed to fetch'],
    [new Error('two\n  lines\tof text '), 'two lines of text'],
    ['plain text', 'plain text'],
    [undefined, 'UNKNOWN_ERROR'],
  ])('%s gives %j', (error, detail) => {
    expect(checkFailureDetail(error)).toBe(detail);
  });

  it('cuts a long message to one short line', () => {
    const detail = checkFailureDetail(new Error('页'.repeat(500)));
    expect(Array.from(detail)).toHaveLength(maxCheckDetailLength);
    expect(detail.endsWith('…')).toBe(true);
  });

  it.each([
    [new AuthRequiredError(), true],
    [new ApiRequestError(null, 'x', 401), true],
    [new ApiRequestError(null, 'x', 403), false],
    [new ApiRequestError(null, 'x', 500), false],
    [new TypeError('Failed to fetch'), false],
  ])('%s is a refused token: %s', (error, refused) => {
    expect(isRefusedToken(error)).toBe(refused);
  });
});
