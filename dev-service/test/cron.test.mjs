import { test } from 'node:test';
import assert from 'node:assert/strict';
import { nextFires, parseCron } from '../src/cron.mjs';

const from = new Date('2026-03-06T10:20:30.000Z'); // a Friday

test('next fire times for common expressions (UTC)', () => {
  const cases = [
    ['0 9 * * *', ['2026-03-07T09:00:00.000Z', '2026-03-08T09:00:00.000Z']],
    ['0 9 * * 1-5', ['2026-03-09T09:00:00.000Z', '2026-03-10T09:00:00.000Z']],
    ['*/15 * * * *', ['2026-03-06T10:30:00.000Z', '2026-03-06T10:45:00.000Z']],
    ['30 17 * * 5', ['2026-03-06T17:30:00.000Z', '2026-03-13T17:30:00.000Z']],
    ['0 0 1 * *', ['2026-04-01T00:00:00.000Z', '2026-05-01T00:00:00.000Z']],
    ['0 12 * * 0,7', ['2026-03-08T12:00:00.000Z', '2026-03-15T12:00:00.000Z']],
    ['0 8 13 * 5', ['2026-03-13T08:00:00.000Z', '2026-03-20T08:00:00.000Z']], // day-of-month or Friday
    ['21 10 6 3 *', ['2026-03-06T10:21:00.000Z', '2027-03-06T10:21:00.000Z']],
  ];
  for (const [expr, expected] of cases) assert.deepEqual(nextFires(expr, from, 2), expected, expr);
});

test('malformed expressions are refused with the field named', () => {
  for (const [expr, pattern] of [
    ['* * * *', /five fields/],
    ['60 * * * *', /minute/],
    ['* 24 * * *', /hour/],
    ['* * 0 * *', /day of month/],
    ['* * * 13 *', /month/],
    ['* * * * 8', /day of week/],
    ['5-1 * * * *', /minute/],
    ['*/0 * * * *', /minute/],
    ['a * * * *', /minute/],
    ['', /five fields/],
  ]) {
    assert.throws(() => parseCron(expr), pattern, expr);
  }
  assert.throws(() => parseCron(undefined), /text/);
});

test('an expression that never fires gives no times instead of looping', () => {
  assert.deepEqual(nextFires('0 0 31 2 *', from, 1), []);
});
