// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Task, Trace } from '../../api';
import { textFor } from '../../store';
import {
  browserReceiptOf,
  continueQaText,
  continueText,
  isBrowserQaTrace,
  receiptText,
  receiptTextList,
  webAuditUrl,
} from './auditReceipt';
import { task } from '../../testing/fixtures';

const en = (entry: { en: string; zh: string }) => textFor(entry, 'en');
const zh = (entry: { en: string; zh: string }) => textFor(entry, 'zh');

function trace(patch: Partial<Trace> = {}): Trace {
  return { id: 'tr', taskId: 't1', type: 'TOOL_RESULT', content: '', createdAt: '2026-01-01T00:00:00Z', ...patch };
}
// The audited task: running, titled as the check it ran.
const audited = (patch: Partial<Task> = {}): Task =>
  task('t1', { title: 'Check checkout', status: 'RUNNING', ...patch });

describe('isBrowserQaTrace', () => {
  it.each([
    [{ toolName: 'varnu-browser-service' }, true],
    [{ metadata: { browserService: true } }, true],
    [{ metadata: { browserService: 'true' } }, false],
    [{ metadata: { workPackageKind: 'BROWSER_QA' } }, true],
    [{ metadata: { kind: 'browser_qa' } }, true],
    [{ metadata: { workPackageKind: 'code', kind: 'browser_qa' } }, false],
    [{ title: 'Browser QA run' }, true],
    [{ content: 'the browser-qa step' }, true],
    [{ title: 'browser', content: 'qa' }, true],
    [{ content: 'browser  qa' }, false],
    [{ content: '浏览器检查' }, true],
    [{ title: 'Plain tool', content: 'done' }, false],
  ])('%j -> %s', (patch, expected) => {
    expect(isBrowserQaTrace(trace(patch as Partial<Trace>))).toBe(expected);
  });
});

describe('receiptText and receiptTextList', () => {
  const tr = trace({
    metadata: {
      url: '  ',
      status: 'SUCCESS',
      browserReceipt: { targetUrl: ' https://nested.test ', sources: ['https://a', 'https://b'] },
      result: { sourceUrls: ['https://b', 'https://c', 7, ' '], urls: 'https://d' },
      sources: ['https://a'],
    },
  });
  it.each([
    [['targetUrl', 'url'], 'https://nested.test'],
    [['status'], 'SUCCESS'],
    [['missing'], ''],
  ])('text %j -> %j', (keys, expected) => {
    expect(receiptText(tr, keys)).toBe(expected);
  });
  it('lists drop duplicates across places, keep order and at most six', () => {
    expect(receiptTextList(tr, ['sources', 'sourceUrls', 'urls'])).toEqual([
      'https://a',
      'https://b',
      'https://c',
      'https://d',
    ]);
    const many = trace({ metadata: { sources: Array.from({ length: 8 }, (_, i) => `https://s${i}`) } });
    expect(receiptTextList(many, ['sources'])).toHaveLength(6);
  });
  it('a trace without metadata gives nothing, a list-valued nested place is skipped', () => {
    expect(receiptText(trace(), ['status'])).toBe('');
    expect(receiptTextList(trace({ metadata: { result: ['x'] } }), ['0'])).toEqual([]);
  });
});

describe('browserReceiptOf', () => {
  it('uses the later of two browser traces and falls back to the task status', () => {
    const traces = [
      trace({ id: 'a', toolName: 'varnu-browser-service', metadata: { targetUrl: 'https://first', status: 'FAILED' } }),
      trace({ id: 'x', title: 'unrelated' }),
      trace({ id: 'b', metadata: { browserService: true, targetUrl: 'https://second', failureReason: 'blocked' } }),
    ];
    const receipt = browserReceiptOf(traces, audited({ status: 'BLOCKED' }));
    expect(receipt).toMatchObject({
      targetUrl: 'https://second',
      status: 'BLOCKED',
      failureReason: 'blocked',
      sources: [],
    });
    expect(receipt?.trace.id).toBe('b');
  });
  it('is none without a browser trace', () => {
    expect(browserReceiptOf([trace()], audited())).toBeUndefined();
  });
});

describe('Continue texts', () => {
  it.each([
    [[trace({ content: '  tool said  ' })], {}, 'tool said'],
    [[], { outputText: 'the output' }, 'the output'],
    [[], { inputText: 'the input' }, 'the input'],
    [[], {}, 'Check checkout'],
    [[trace({ type: 'THOUGHT', content: 'thinking' })], { outputText: 'out' }, 'out'],
  ] as const)('base from %j and %j', (traces, patch, base) => {
    expect(continueText(traces as unknown as Trace[], audited(patch), en)).toBe(
      `Continue from this task result:\n${base}`,
    );
  });
  it('hands over the first 900 characters of a long output', () => {
    const text = continueText([], audited({ outputText: 'x'.repeat(2000) }), zh);
    expect(text).toBe(`基于这条任务结果继续推进：\n${'x'.repeat(900)}`);
  });
  it.each([
    [{ targetUrl: '', failureReason: '' }, en, ''],
    [{ targetUrl: 'https://p', failureReason: '' }, en, '\nPage: https://p'],
    [{ targetUrl: 'https://p', failureReason: 'timeout' }, en, '\nPage: https://p\nPrevious failure: timeout'],
    [{ targetUrl: '', failureReason: '超时' }, zh, '\n上次失败原因: 超时'],
  ] as const)('Continue QA with %j', (receipt, pick, tail) => {
    const text = continueQaText({ ...receipt, trace: trace(), status: '', sources: [], screenshots: [] }, pick);
    expect(text.endsWith(tail)).toBe(true);
    expect(text.startsWith('/browser_qa ')).toBe(true);
  });
});

describe('webAuditUrl', () => {
  const fallback = 'https://varnu.app/workspace';
  it.each([
    ['', 'https://varnu.app/workspace?audit=t+1'],
    ['https://web.test///', 'https://web.test/workspace?audit=t+1'],
    ['https://web.test/app/workspace/x?audit=old&lang=zh', 'https://web.test/app/workspace/x?audit=t+1&lang=zh'],
    ['not a url', 'https://varnu.app/workspace?audit=t+1'],
    ['javascript:alert(1)//', 'https://varnu.app/workspace?audit=t+1'],
  ])('stored %j -> %j', (stored, expected) => {
    expect(new URL(webAuditUrl('t 1', fallback, stored)).toString()).toBe(new URL(expected).toString());
  });
});
