// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  applyTraining,
  asPlainObject,
  cleanStringList,
  mergeAgentTraining,
  pushUniqueText,
  readAgentTraining,
  trainingExcerpt,
  type TrainingInput,
} from './agentTraining';

const now = new Date('2026-01-02T03:04:05.000Z');
const base: TrainingInput = {
  action: 'remember',
  agentKey: 'sa-1',
  agentId: 'sa-1',
  agentName: 'Ada',
  messageId: 'm-1',
  text: '  Prefers short answers  ',
};

function recordOf(style: Record<string, unknown>, key = 'sa-1') {
  return (style.agentTraining as Record<string, Record<string, unknown>>)[key];
}

describe('cleanStringList', () => {
  it.each([
    [undefined, []],
    [null, []],
    ['text', []],
    [{ 0: 'a' }, []],
    [
      [' a ', '', '  ', 'b'],
      ['a', 'b'],
    ],
    [
      [1, true, null, undefined, ' x'],
      ['1', 'true', 'x'],
    ],
  ])('%j -> %j', (input, expected) => {
    expect(cleanStringList(input)).toEqual(expected);
  });
});

describe('pushUniqueText', () => {
  it.each([
    [['Alpha'], 'alpha', ['Alpha']],
    [['Alpha'], ' Beta ', ['Alpha', 'Beta']],
    [['Alpha'], '   ', ['Alpha']],
    [[], 'ALPHA', ['ALPHA']],
  ])('%j + %j -> %j', (list, entry, expected) => {
    expect(pushUniqueText([...list], entry)).toEqual(expected);
  });
});

describe('trainingExcerpt', () => {
  it('keeps texts up to 240 characters, trimmed', () => {
    const text = 'a'.repeat(240);
    expect(trainingExcerpt(`  ${text}  `)).toBe(text);
  });
  it('cuts a 241-character text to 240, drops trailing blanks and appends "..."', () => {
    const text = `${'a'.repeat(237)}   b`;
    expect(text.length).toBe(241);
    expect(trainingExcerpt(text)).toBe(`${'a'.repeat(237)}...`);
  });
});

describe('asPlainObject', () => {
  it.each([
    [[], undefined],
    [null, undefined],
    ['x', undefined],
    [new Date(0), undefined],
  ])('%j is not a plain object', (value, expected) => {
    expect(asPlainObject(value)).toBe(expected);
  });
  it('returns a plain object itself', () => {
    const value = { a: 1 };
    expect(asPlainObject(value)).toBe(value);
  });
});

describe('mergeAgentTraining', () => {
  it.each([
    [
      'remember',
      { confirmedFacts: ['用户要求长期记住：Prefers short answers'] },
      '需要把这条内容作为专属偏好、边界或判断依据。',
    ],
    [
      'correct',
      {
        correctionNotes: ['用户纠正了这条旧判断：Prefers short answers'],
        openQuestions: ['后续回复前先确认这条旧判断是否仍然成立：Prefers short answers'],
      },
      '收到一条纠正信号，后续回答要避免复用这条旧判断。',
    ],
    [
      'forget',
      { forgottenMessageIds: ['m-1'], suppressedTexts: ['Prefers short answers'] },
      '收到一条遗忘信号，后续不要再把这条内容当作依据。',
    ],
  ] as const)('%s writes its entries, the source id and its summary line', (action, lists, line) => {
    const style = mergeAgentTraining(undefined, { ...base, action }, now);
    const record = recordOf(style);
    const empty = {
      confirmedFacts: [],
      openQuestions: [],
      correctionNotes: [],
      forgottenMessageIds: [],
      suppressedTexts: [],
    };
    expect(record).toEqual({
      agentId: 'sa-1',
      agentName: 'Ada',
      updatedAt: '2026-01-02T03:04:05.000Z',
      summaryText: `Ada ${line}`,
      ...empty,
      ...lists,
      sourceMessageIds: ['m-1'],
    });
    expect(Object.keys(record)).toEqual([
      'agentId',
      'agentName',
      'updatedAt',
      'summaryText',
      'confirmedFacts',
      'openQuestions',
      'correctionNotes',
      'forgottenMessageIds',
      'suppressedTexts',
      'sourceMessageIds',
    ]);
  });

  it('remembering the same message twice keeps one entry each but two summary lines', () => {
    const once = mergeAgentTraining({}, base, now);
    const twice = mergeAgentTraining(once, { ...base, text: 'prefers SHORT answers' }, now);
    const record = recordOf(twice);
    expect(record.confirmedFacts).toEqual(['用户要求长期记住：Prefers short answers']);
    expect(record.sourceMessageIds).toEqual(['m-1']);
    expect(String(record.summaryText).split('\n')).toHaveLength(2);
  });

  it('forgetting again adds only a summary line', () => {
    const once = mergeAgentTraining({}, { ...base, action: 'forget' }, now);
    const twice = mergeAgentTraining(once, { ...base, action: 'forget' }, now);
    const record = recordOf(twice);
    expect(record.forgottenMessageIds).toEqual(['m-1']);
    expect(record.suppressedTexts).toEqual(['Prefers short answers']);
    expect(String(record.summaryText).split('\n')).toHaveLength(2);
  });

  it('carries other agents, other style keys and unknown record keys over, and cleans old lists', () => {
    const previous = {
      tone: 'warm',
      agentGrowthProfiles: { x: { level: 2 } },
      agentSkillContracts: { y: 1 },
      agentTraining: {
        other: { agentName: 'Bob', confirmedFacts: ['keep'] },
        'sa-1': {
          agentId: 'old-id',
          summaryText: '  earlier line  ',
          custom: 42,
          confirmedFacts: ['  a  ', '', 7],
          openQuestions: 'not a list',
        },
      },
    };
    const copy = structuredClone(previous);
    const style = mergeAgentTraining(previous, { ...base, agentId: null }, now);
    expect(previous).toEqual(copy);
    expect(style.tone).toBe('warm');
    expect(style.agentGrowthProfiles).toEqual({ x: { level: 2 } });
    expect(style.agentSkillContracts).toEqual({ y: 1 });
    expect(recordOf(style, 'other')).toEqual({ agentName: 'Bob', confirmedFacts: ['keep'] });
    const record = recordOf(style);
    expect(record.custom).toBe(42);
    expect(record.agentId).toBe('old-id');
    expect(record.summaryText).toBe('earlier line\nAda 需要把这条内容作为专属偏好、边界或判断依据。');
    expect(record.confirmedFacts).toEqual(['a', '7', '用户要求长期记住：Prefers short answers']);
    expect(record.openQuestions).toEqual([]);
  });

  it.each([[null], ['text'], [[1, 2]]])('starts afresh from a style of %j', (style) => {
    const merged = mergeAgentTraining(style, { ...base, agentId: undefined }, now);
    expect(Object.keys(merged)).toEqual(['agentTraining']);
    expect(recordOf(merged).agentId).toBeNull();
  });

  it('replaces a record or map that is not a plain object', () => {
    const merged = mergeAgentTraining({ agentTraining: { 'sa-1': ['x'] } }, base, now);
    expect(recordOf(merged).confirmedFacts).toHaveLength(1);
    const fromList = mergeAgentTraining({ agentTraining: [] }, base, now);
    expect(Object.keys(fromList.agentTraining as object)).toEqual(['sa-1']);
  });
});

describe('applyTraining', () => {
  it.each([
    [{}, 'en', 'Ada has a dedicated memory.'],
    [{ summaryText: '   ' }, 'zh', 'Ada 有一条专属记忆。'],
    [{ summaryText: '  Chat summary ' }, 'en', 'Chat summary'],
  ])('summary of %j in %s is %j', (memory, locale, summary) => {
    expect(applyTraining(memory, base, locale, now).summaryText).toBe(summary);
  });

  it('keeps the document facts and questions and merges the style', () => {
    const doc = applyTraining(
      { confirmedFacts: ['f'], openQuestions: ['q'], preferredStyle: { tone: 'warm' } },
      base,
      'en',
      now,
    );
    expect(doc.confirmedFacts).toEqual(['f']);
    expect(doc.openQuestions).toEqual(['q']);
    expect(doc.preferredStyle?.tone).toBe('warm');
    expect(readAgentTraining(doc, 'sa-1')?.confirmedFacts).toEqual(['用户要求长期记住：Prefers short answers']);
  });

  it('sends empty lists where the document has none', () => {
    const doc = applyTraining({ confirmedFacts: 'x' as unknown as unknown[] }, base, 'en', now);
    expect(doc.confirmedFacts).toEqual([]);
    expect(doc.openQuestions).toEqual([]);
  });
});

describe('readAgentTraining', () => {
  it('is undefined without a record and cleans the lists of one', () => {
    expect(readAgentTraining({}, 'sa-1')).toBeUndefined();
    expect(readAgentTraining({ preferredStyle: { agentTraining: { 'sa-1': 'x' } } }, 'sa-1')).toBeUndefined();
    const record = readAgentTraining(
      { preferredStyle: { agentTraining: { 'sa-1': { agentName: 'Ada', confirmedFacts: [' a ', ''] } } } },
      'sa-1',
    );
    expect(record).toMatchObject({ agentId: null, agentName: 'Ada', confirmedFacts: ['a'], sourceMessageIds: [] });
  });
});
