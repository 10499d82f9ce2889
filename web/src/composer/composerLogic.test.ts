// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { SessionAgent } from '../api';
import {
  appendTranscript,
  browserLaunchText,
  browserReceipt,
  detectMention,
  insertMention,
  isInsertion,
  mentionCandidates,
  messageText,
  splitUrlList,
  textAfterSend,
  visibleItems,
  voiceErrorText,
  writtenBackFields,
} from './composerLogic';
import { composerTexts as T, emptyBrowserQaFields, textFor, type DropItem } from '../store';

const en = (entry: { en: string; zh: string }) => textFor(entry, 'en');
const zh = (entry: { en: string; zh: string }) => textFor(entry, 'zh');

describe('detectMention', () => {
  it.each([
    ['@', undefined, ''],
    ['@ad', undefined, 'ad'],
    ['hi @ad', undefined, 'ad'],
    ['line\n@ad', undefined, 'ad'],
    ['mail a@b', undefined, null],
    ['@ad done', undefined, null],
    ['@@', undefined, null],
    [`@${'x'.repeat(32)}`, undefined, 'x'.repeat(32)],
    [`@${'x'.repeat(33)}`, undefined, null],
    ['@ad and more', 3, 'ad'],
    ['@ad and more', 6, null],
  ])('%j at %j -> %j', (text, caret, expected) => {
    expect(detectMention(text, caret)).toBe(expected);
  });
});

describe('insertMention', () => {
  it.each([
    ['@ad', 3, '@Ada '],
    ['hello @a', 8, 'hello @Ada '],
    ['first\n@a', 8, 'first\n@Ada '],
    ['x @a tail', 4, 'x @Ada  tail'],
  ])('%j at %j -> %j', (text, caret, expected) => {
    expect(insertMention(text, caret, 'Ada')).toBe(expected);
  });
});

function agent(name: string, patch: Partial<SessionAgent> = {}): SessionAgent {
  return { agentId: `id-${name}`, name, avatar: '', state: 'idle', ...patch } as SessionAgent;
}

describe('mentionCandidates', () => {
  const agents = [
    agent('Ada', { sourceAgentId: 'writer' }),
    agent('Bob', { currentTaskTitle: 'Drafting PRD' }),
    agent('Cy'),
  ];
  it.each([
    [null, []],
    ['', ['Ada', 'Bob', 'Cy']],
    ['AD', ['Ada']],
    ['writ', ['Ada']],
    ['prd', ['Bob']],
    ['zz', []],
  ])('%j -> %j', (query, names) => {
    expect(mentionCandidates(agents, query).map((a) => a.name)).toEqual(names);
  });
  it('offers only the first 8', () => {
    const many = Array.from({ length: 12 }, (_, i) => agent(`A${i}`));
    expect(mentionCandidates(many, '').map((a) => a.name)).toEqual(many.slice(0, 8).map((a) => a.name));
  });
});

describe('messageText', () => {
  it.each([
    ['  hi  ', null, 'hi'],
    ['   ', null, 'Handle what I just dropped.'],
    ['answer', { id: 'm', text: 'quoted' }, '> quoted\n\nanswer'],
    ['', { id: 'm', text: 'quoted' }, '> quoted\n\n'],
  ])('%j with %j -> %j', (value, reply, expected) => {
    expect(messageText(value, reply, en(T.dropOnly))).toBe(expected);
  });
});

describe('textAfterSend', () => {
  it.each([
    ['sent only', 'Plan it', 'Plan it', ''],
    ['typed on after the sent text', 'Plan it and more', 'Plan it', ' and more'],
    ['a new line typed on', 'Plan it\nnext', 'Plan it', '\nnext'],
    ['edited meanwhile', 'Plan that', 'Plan it', 'Plan that'],
    ['emptied meanwhile', '', 'Plan it', ''],
  ])('%s', (_name, current, sent, expected) => {
    expect(textAfterSend(current, sent)).toBe(expected);
  });
});

describe('visibleItems', () => {
  const item = (id: string, sessionId?: string) => ({ id, sessionId }) as DropItem;
  const items = [item('a'), item('b', 's1'), item('c', 's2')];
  it.each([
    [null, ['a', 'b', 'c']],
    ['s1', ['a', 'b']],
    ['s3', ['a']],
  ])('session %j -> %j', (session, ids) => {
    expect(visibleItems(items, session).map((i) => i.id)).toEqual(ids);
  });
});

describe('appendTranscript', () => {
  it.each([
    ['', 'hello', 'hello'],
    ['draft   ', ' more ', 'draft more'],
    ['draft', '   ', 'draft'],
    ['   ', 'word', 'word'],
  ])('%j + %j -> %j', (text, phrase, expected) => {
    expect(appendTranscript(text, phrase)).toBe(expected);
  });
});

describe('splitUrlList', () => {
  it.each([
    ['', []],
    ['https://a, https://b', ['https://a', 'https://b']],
    ['https://a\n\n\nhttps://b\n', ['https://a', 'https://b']],
    ['x,,x', ['x', 'x']],
  ])('%j -> %j', (value, expected) => {
    expect(splitUrlList(value)).toEqual(expected);
  });
});

describe('voiceErrorText', () => {
  it.each([
    ['not-allowed', T.voiceBlocked],
    [' Permission-Denied ', T.voiceBlocked],
    ['no-speech', T.voiceNoSpeech],
    ['audio-capture', T.voiceNoMic],
    ['network', T.voiceNetwork],
    ['service-not-allowed', T.voiceFailed],
    [undefined, T.voiceFailed],
  ])('%j', (code, entry) => {
    expect(voiceErrorText(code)).toBe(entry);
  });
});

describe('browserLaunchText', () => {
  it.each([
    [
      'headed',
      en,
      '/browser_qa Verify page access, key actions, and outcome\nPage: varnu://localhost/chats\nMode: visible browser',
    ],
    [
      'collect',
      en,
      '/browser_qa Verify page access, key actions, and outcome\nPage: varnu://localhost/chats\nMode: AI collection',
    ],
    ['collect', zh, '/browser_qa 检查当前页面访问、关键动作和结果\n页面：varnu://localhost/chats\n模式：AI 后台采集'],
  ] as const)('blank fields in mode %s', (mode, pick, text) => {
    expect(browserLaunchText({ url: ' ', instruction: '' }, mode, 'varnu://localhost/chats', pick)).toEqual({
      url: 'varnu://localhost/chats',
      text,
    });
  });
  it('uses the trimmed fields', () => {
    expect(browserLaunchText({ url: ' https://a.test ', instruction: ' check login ' }, 'headed', 'x', en).text).toBe(
      '/browser_qa check login\nPage: https://a.test\nMode: visible browser',
    );
  });
});

describe('browserReceipt', () => {
  it('a failure reason alone is the text and the reason, whatever button', () => {
    const receipt = browserReceipt({ ...emptyBrowserQaFields, failure: ' timed out ' }, 'SUCCESS', en);
    expect(receipt).toEqual({
      title: 'Browser QA result receipt',
      text: 'timed out',
      status: 'SUCCESS',
      workPackageKind: 'browser_qa',
      toolName: 'varnu-browser-service',
      source: 'varnu-browser-service',
      browserService: true,
      browserMode: 'headed',
      captureMode: 'qa',
      failureReason: 'timed out',
      sourceUrls: [],
      screenshotUrls: [],
      sources: [],
    });
  });
  it('sources and screenshots are split, sources repeated as entries', () => {
    const receipt = browserReceipt(
      {
        ...emptyBrowserQaFields,
        url: ' https://p.test ',
        summary: ' ok ',
        sources: 'https://a, https://b',
        screenshots: 'https://s\n\nhttps://s',
      },
      'FAILED',
      zh,
    );
    expect(receipt.title).toBe('浏览器检查失败回灌');
    expect(receipt.text).toBe('ok');
    expect(receipt.targetUrl).toBe('https://p.test');
    expect('failureReason' in receipt).toBe(false);
    expect(receipt.screenshotUrls).toEqual(['https://s', 'https://s']);
    expect(receipt.sources).toEqual([
      { title: 'https://a', url: 'https://a', summary: '' },
      { title: 'https://b', url: 'https://b', summary: '' },
    ]);
  });
});

describe('isInsertion (whether a change of the input can only have grown it)', () => {
  it.each([
    ['typed at the end', 'abc', 'abcd', true],
    ['typed in the middle', 'abc', 'abXc', true],
    ['a paste at the caret', 'one two', 'one pasted two', true],
    ['no change', 'abc', 'abc', true],
    ['a deletion', 'abcd', 'abc', false],
    ['four lines pasted over by text as long', '1\n2\n3\n4', 'abcdefg', false],
    ['a selection typed over by a longer text', 'ab\ncd', 'abXYZd', false],
    ['a text replaced by one that ends like it', 'xyz', 'abcz', false],
  ])('%s: %j to %j is %s', (_name, before, after, expected) => {
    expect(isInsertion(before, after)).toBe(expected);
  });
});

describe('writtenBackFields (what a write-back empties)', () => {
  const sent = { ...emptyBrowserQaFields, url: 'https://a.test', summary: 'found', sources: 's', failure: '' };
  it.each([
    ['nothing changed meanwhile: every result field', sent, { summary: '', sources: '', screenshots: '', failure: '' }],
    [
      'a summary typed meanwhile stays, the rest goes',
      { ...sent, summary: 'found more' },
      { sources: '', screenshots: '', failure: '' },
    ],
    [
      'a failure reason added meanwhile stays',
      { ...sent, failure: 'timeout' },
      { summary: '', sources: '', screenshots: '' },
    ],
  ])('%s', (_name, now, expected) => {
    expect(writtenBackFields(now, sent)).toEqual(expected);
  });
});
