// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { defaultChat, filterChatRows, toChatRows, unreadBadge } from './chatRows';
import { formatChatTime } from './formatChatTime';
import { session } from '../testing';

describe('toChatRows', () => {
  it('names, icons and unread counts', () => {
    const rows = toChatRows(
      [
        session('a', { type: 'DIRECT', name: '', unreadCount: 2 }),
        session('b', { type: 'GROUP', name: '', unreadCount: 1 }),
        session('c', { type: 'GROUP', name: 'Launch' }),
      ],
      'b',
      5,
    );
    expect(rows.map((r) => [r.name, r.icon, r.unread, r.active])).toEqual([
      ['Direct chat', '◐', 2, false],
      ['Team chat', '👥', 6, true],
      ['Launch', '👥', 0, false],
    ]);
  });
});

describe('defaultChat', () => {
  it.each([
    { types: ['DIRECT', 'DIRECT', 'GROUP'] as const, expected: 'c' },
    { types: ['DIRECT', 'DIRECT'] as const, expected: 'a' },
    { types: ['GROUP', 'GROUP'] as const, expected: 'a' },
  ])('$types -> $expected', ({ types, expected }) => {
    const rows = toChatRows(
      types.map((type, i) => session('abc'[i], { type })),
      null,
      0,
    );
    expect(defaultChat(rows)?.id).toBe(expected);
  });

  it('an empty list has no default', () => {
    expect(defaultChat([])).toBeNull();
  });
});

describe('filterChatRows', () => {
  const rows = toChatRows(
    [
      session('d1', { type: 'DIRECT', name: 'Ada' }),
      session('g1', { type: 'GROUP', name: 'Launch room' }),
      session('d2', { type: 'DIRECT', name: 'Bob' }),
    ],
    null,
    0,
  );
  it.each([
    { search: 'private', locale: 'en', ids: ['d1', 'd2'] },
    { search: 'PRIVATE ', locale: 'en', ids: ['d1', 'd2'] },
    { search: '群聊', locale: 'zh', ids: ['g1'] },
    { search: '群聊', locale: 'en', ids: [] },
    { search: '   ', locale: 'en', ids: ['d1', 'g1', 'd2'] },
    { search: 'launch', locale: 'zh', ids: ['g1'] },
    { search: 'zzz', locale: 'en', ids: [] },
  ])('"$search" in $locale', ({ search, locale, ids }) => {
    expect(filterChatRows(rows, search, locale).map((r) => r.id)).toEqual(ids);
  });
});

describe('unreadBadge', () => {
  it.each([
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [120, '99+'],
  ])('%i -> %s', (count, text) => {
    expect(unreadBadge(count)).toBe(text);
  });
});

describe('formatChatTime', () => {
  const now = new Date(2026, 11, 14, 18, 0, 0);
  it('another day shows month/day without leading zeros', () => {
    expect(formatChatTime(new Date(2026, 11, 13, 9, 5).toISOString(), 'en', now)).toBe('12/13');
    expect(formatChatTime(new Date(2026, 0, 5, 9, 5).toISOString(), 'zh', now)).toBe('1/5');
  });
  it('today shows the clock time in the locale form', () => {
    const today = new Date(2026, 11, 14, 9, 5).toISOString();
    expect(formatChatTime(today, 'en', now)).toBe(
      new Date(today).toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit' }),
    );
    expect(formatChatTime(today, 'en', now)).toMatch(/^9:05\s?AM$/);
    expect(formatChatTime(today, 'zh', now)).toBe('09:05');
  });
  it.each(['', 'not a date', null, undefined])('unreadable %s gives the empty text', (value) => {
    expect(formatChatTime(value, 'en', now)).toBe('');
  });
});
