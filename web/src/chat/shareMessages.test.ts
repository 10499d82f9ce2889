// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { shareMessagesById } from './shareMessages';

const msg = (id: string, text = `text ${id}`) => ({ id, text, card: { kind: 'TASK', id: `c-${id}` } });

describe('shareMessagesById', () => {
  it('keeps the old objects of unchanged messages when a new one shifts the window', () => {
    const old = { session: { id: 's' }, messages: [msg('1'), msg('2'), msg('3')] };
    const next = { session: { id: 's' }, messages: [msg('2'), msg('3'), msg('4')] };
    const shared = shareMessagesById(old, next) as typeof old;
    expect(shared.messages.map((m) => m.id)).toEqual(['2', '3', '4']);
    expect(shared.messages[0]).toBe(old.messages[1]);
    expect(shared.messages[1]).toBe(old.messages[2]);
    expect(shared.messages[2]).toEqual(msg('4'));
    expect(shared.session).toBe(old.session);
  });

  it('gives a changed message a new object and keeps the rest', () => {
    const old = { messages: [msg('1'), msg('2')] };
    const next = { messages: [msg('1'), msg('2', 'edited')] };
    const shared = shareMessagesById(old, next) as typeof old;
    expect(shared.messages[0]).toBe(old.messages[0]);
    expect(shared.messages[1]).not.toBe(old.messages[1]);
    expect(shared.messages[1].text).toBe('edited');
  });

  it.each([
    ['identical data', { messages: [msg('1')] }, { messages: [msg('1')] }],
    ['no old data', undefined, { messages: [msg('1')] }],
    ['data without messages', { other: 1 }, { other: 2 }],
  ])('falls back to plain structural sharing for %s', (_name, old, next) => {
    const shared = shareMessagesById(old, next);
    expect(shared).toEqual(next);
    if (JSON.stringify(old) === JSON.stringify(next)) expect(shared).toBe(old);
  });
});
