// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { replyTargetOf, taskSignature } from './taskCopy';
import { task } from '../testing';

describe('taskSignature', () => {
  it('joins id, status and title of each task in order', () => {
    expect(taskSignature([task('a', { status: 'RUNNING', title: 'One' }), task('b', { title: 'Two' })])).toBe(
      'a:RUNNING:One|b:QUEUED:Two',
    );
    expect(taskSignature([])).toBe('');
  });

  it.each([
    { label: 'output', change: { outputText: 'done' }, same: true },
    { label: 'agent', change: { agent: 'Ada' }, same: true },
    { label: 'status', change: { status: 'SUCCESS' as const }, same: false },
    { label: 'title', change: { title: 'Renamed' }, same: false },
  ])('a change of $label only: same signature is $same', ({ change, same }) => {
    const before = taskSignature([task('a'), task('b')]);
    const after = taskSignature([task('a', change), task('b')]);
    expect(after === before).toBe(same);
  });

  it('a change of order is a change', () => {
    expect(taskSignature([task('a'), task('b')])).not.toBe(taskSignature([task('b'), task('a')]));
  });
});

describe('replyTargetOf', () => {
  it('keeps the id and the first 80 characters', () => {
    const text = 'x'.repeat(200);
    expect(replyTargetOf({ id: 'm1', text })).toEqual({ id: 'm1', text: 'x'.repeat(80) });
    expect(replyTargetOf({ id: 'm2', text: 'short' })).toEqual({ id: 'm2', text: 'short' });
  });
});
