// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../settings', async () => (await import('./test-support/fetchDouble')).testSettings);

import { eventText, eventToCard, eventToMessage, firstText, languageHintFor, sourceActionPrompt } from './events';

const base = 'http://127.0.0.1:8080/';
const now = '2026-03-04T05:06:07.089Z';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(now));
});
afterEach(() => vi.useRealTimers());

describe('eventText', () => {
  it.each([
    [{ body: ' hello ' }, 'hello'],
    [{ body: '   ', payload: { summaryText: 'sum' } }, ''],
    [{ payload: { summaryText: ' sum ', outputText: 'out' } }, 'sum'],
    [{ payload: { summaryText: 5, outputText: 'out' } }, 'out'],
    [{ title: ' T ' }, 'T'],
    [{}, ''],
  ])('%j gives %j', (event, expected) => {
    expect(eventText(event)).toBe(expected);
  });
});

describe('firstText', () => {
  it('returns the first non-blank text, trimmed', () => {
    expect(firstText({ a: ' ', b: 3, c: ' x ' }, ['a', 'b', 'c'])).toBe('x');
    expect(firstText(undefined, ['a'])).toBe('');
  });
});

describe('eventToMessage', () => {
  it.each([
    [{ id: 'e', eventType: 'USER_MESSAGE', body: 'hello', actorKind: 'AI_AGENT' }, 'user'],
    [{ id: 'e', eventType: 'task_created', body: 'go' }, 'user'],
    [{ id: 'e', eventType: 'SOMETHING', body: 'x', actorKind: 'AI_AGENT' }, 'assistant'],
    [{ id: 'e', eventType: 'ai_message', body: 'x' }, 'assistant'],
    [{ id: 'e', eventType: 'STATUS', body: 'x', actorKind: 'ai_agent' }, 'system'],
  ])('%j is a %s message', (event, role) => {
    expect(eventToMessage(base, event)?.role).toBe(role);
  });

  it('builds a plain message and drops an empty event', () => {
    expect(eventToMessage(base, { id: 'e1', eventType: 'USER_MESSAGE', body: 'hello', actorId: 'u1' })).toEqual({
      id: 'e1',
      role: 'user',
      agentId: 'u1',
      text: 'hello',
      createdAt: now,
    });
    expect(eventToMessage(base, { id: 'e2', eventType: 'USER_MESSAGE', body: '' })).toBeUndefined();
  });

  it('keeps an event without text for its card', () => {
    const message = eventToMessage(base, {
      id: 'e3',
      eventType: 'TASK_CREATED',
      taskId: 't1',
      actorLabel: 'Iris',
      createdAt: 'C',
    });
    expect(message).toEqual({
      id: 'e3',
      role: 'user',
      agentId: 'Iris',
      text: '',
      createdAt: 'C',
      card: { type: 'TASK', taskId: 't1', status: 'QUEUED' },
    });
  });
});

describe('eventToCard', () => {
  it('approval: ids from the payload, risk and status upper-cased with defaults', () => {
    expect(
      eventToCard(base, {
        eventType: 'APPROVAL_REQUESTED',
        payload: { approval_id: 'ap1', risk: 'high' },
        title: 'Pay',
        taskId: 't',
      }),
    ).toEqual({
      type: 'APPROVAL',
      approvalId: 'ap1',
      taskId: 't',
      title: 'Pay',
      summary: 'Pay',
      risk: 'HIGH',
      status: 'PENDING',
    });
    expect(
      eventToCard(base, {
        eventType: 'approval_requested',
        approvalId: 'ap2',
        body: 'why',
        payload: { riskLevel: 'extreme', status: 'approved' },
      }),
    ).toEqual({ type: 'APPROVAL', approvalId: 'ap2', summary: 'why', risk: 'MEDIUM', status: 'APPROVED' });
    expect(eventToCard(base, { eventType: 'APPROVAL_REQUESTED', title: 'No id' })).toBeUndefined();
  });

  it('source comes before output and reads the metadata second', () => {
    expect(
      eventToCard(base, {
        eventType: 'X',
        body: 'note',
        payload: { sourceId: 's1', artifactId: 'a1', url: ' https://x.test ' },
      }),
    ).toEqual({
      type: 'SOURCE',
      sourceId: 's1',
      sourceTitle: 'Source',
      sourceUrl: 'https://x.test',
      noteText: 'note',
    });
    expect(
      eventToCard(base, { eventType: 'X', title: 'Evt', payload: { meta: { source_id: 's2', name: 'Paper' } } }),
    ).toEqual({
      type: 'SOURCE',
      sourceId: 's2',
      sourceTitle: 'Paper',
    });
  });

  it('output: an upload with only a payload id, quality fields by exact case', () => {
    expect(eventToCard(base, { eventType: 'ARTIFACT_UPLOADED', payload: { id: 'a1', qualityStatus: 'pass' } })).toEqual(
      {
        type: 'OUTPUT',
        artifactId: 'a1',
        artifactTitle: 'Output',
        downloadUrl: 'http://127.0.0.1:8080/workspace/artifacts/a1/download',
        qualityReviewRequired: false,
      },
    );
    expect(
      eventToCard(base, {
        eventType: 'OTHER',
        title: 'Evt',
        payload: {
          artifact_id: 'a2',
          qualityScore: 'high',
          qualityFailedCheckKeys: ['k1', 2, 'k2'],
          metadata: {
            artifactName: 'Report.pdf',
            qualityStatus: 'NEEDS_REVIEW',
            qualityScore: 0.7,
            qualityReviewRequired: true,
            summary: 'S',
          },
        },
      }),
    ).toEqual({
      type: 'OUTPUT',
      artifactId: 'a2',
      artifactTitle: 'Report.pdf',
      downloadUrl: 'http://127.0.0.1:8080/workspace/artifacts/a2/download',
      analysisSummary: 'S',
      qualityStatus: 'NEEDS_REVIEW',
      qualityScore: 0.7,
      qualityReviewRequired: true,
      qualityFailedCheckKeys: ['k1', 'k2'],
    });
  });

  it('an upload without any id goes on to the task check', () => {
    expect(eventToCard(base, { eventType: 'ARTIFACT_UPLOADED', taskId: 't9', payload: {} })).toEqual({
      type: 'TASK',
      taskId: 't9',
    });
  });

  it('handoff reads the payload only', () => {
    expect(
      eventToCard(base, {
        eventType: 'AGENT_HANDOFF',
        actorLabel: 'Iris',
        title: 'Rex',
        body: 'because',
        payload: { metadata: { toAgentName: 'Nope' } },
      }),
    ).toEqual({ type: 'HANDOFF', fromAgent: 'Iris', toAgent: 'Rex', reason: 'because' });
    expect(
      eventToCard(base, {
        eventType: 'handoff',
        payload: { fromName: 'A', nextAgentName: 'B', routeReason: 'R' },
        taskId: 't',
      }),
    ).toEqual({
      type: 'HANDOFF',
      taskId: 't',
      fromAgent: 'A',
      toAgent: 'B',
      reason: 'R',
    });
  });

  it('plan by type or by plan text', () => {
    expect(eventToCard(base, { eventType: 'EXPLANATION', body: 'steps' })).toEqual({
      type: 'PLAN',
      proposalText: 'steps',
    });
    expect(eventToCard(base, { eventType: 'NOTE', taskId: 't', payload: { meta: { plan: ' do it ' } } })).toEqual({
      type: 'PLAN',
      taskId: 't',
      proposalText: 'do it',
    });
  });

  it('task card keeps the payload status unchanged', () => {
    expect(
      eventToCard(base, {
        eventType: 'TASK_UPDATED',
        taskId: 't',
        payload: { title: 'From payload', status: 'running', workPackageKind: 'k' },
      }),
    ).toEqual({
      type: 'TASK',
      taskId: 't',
      title: 'From payload',
      status: 'running',
      workPackageKind: 'k',
    });
    expect(eventToCard(base, { eventType: 'USER_MESSAGE', body: 'x' })).toBeUndefined();
  });
});

describe('languageHintFor and sourceActionPrompt', () => {
  it.each([
    ['plain English', 'en'],
    ['mixed 中 text', 'zh'],
    ['ひらがなカタカナ', 'en'],
    ['', 'en'],
  ])('%j is %j', (text, language) => {
    expect(languageHintFor(text)).toEqual({ language, confidence: 0.8, source: 'native-client' });
  });

  it('puts the instruction, a blank line, the title and the URL', () => {
    expect(sourceActionPrompt('cite', 'Report')).toBe(
      'Turn this source into a short citation-ready note that can be dropped back into the chat.\n\nReport',
    );
    expect(sourceActionPrompt('summarize', 'T', 'https://u.test')).toBe(
      'Summarize this source into a tight brief with bullets and next actions.\n\nT\nhttps://u.test',
    );
    expect(sourceActionPrompt('toString', 'T')).toBe('Work on this source and return the result in chat.\n\nT');
  });
});
