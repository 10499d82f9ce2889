import { describe, expect, it } from 'vitest';
import type { SessionAgent } from '../api';
import { createAppStore } from './appStore';
import { adoptLooseDraft, draftOf, emptyDraft, patchDraftIn, type ComposerDrafts } from './drafts';

const ada = { agentId: 'sa-ada', name: 'Ada' } as SessionAgent;

describe('patchDraftIn', () => {
  it('merges into one chat and leaves the others', () => {
    const drafts: ComposerDrafts = { s2: { text: 'other', routedAgent: null, workpack: 'doc' } };
    const next = patchDraftIn(drafts, 's1', { text: 'mine' });
    expect(next).toEqual({ ...drafts, s1: { text: 'mine', routedAgent: null, workpack: null } });
    expect(patchDraftIn(next, 's1', { routedAgent: ada }).s1).toEqual({
      text: 'mine',
      routedAgent: ada,
      workpack: null,
    });
    expect(next.s2).toBe(drafts.s2);
  });

  it('drops a draft left empty, and changes nothing for an empty patch of a chat without one', () => {
    const drafts: ComposerDrafts = { s1: { text: 'x', routedAgent: null, workpack: null } };
    expect(patchDraftIn(drafts, 's1', { text: '' })).toEqual({});
    expect(patchDraftIn(drafts, 's3', { text: '' })).toBe(drafts);
  });

  it('keeps the draft of no chat under ""', () => {
    expect(patchDraftIn({}, null, { text: 'early' })).toEqual({
      '': { text: 'early', routedAgent: null, workpack: null },
    });
    expect(draftOf({}, 'nope')).toBe(emptyDraft);
  });
});

describe('adoptLooseDraft', () => {
  const loose = { text: 'typed first', routedAgent: null, workpack: 'web' };
  it.each([
    ['a chat without a draft takes it whole', {}, { text: 'typed first', routedAgent: null, workpack: 'web' }],
    [
      "a chat's own text comes first, its choices win",
      { s1: { text: 'own', routedAgent: ada, workpack: 'code' } },
      { text: 'own\ntyped first', routedAgent: ada, workpack: 'code' },
    ],
  ])('%s', (_name, own: ComposerDrafts, expected) => {
    expect(adoptLooseDraft({ ...own, '': loose }, 's1')).toEqual({ s1: expected });
  });

  it('changes nothing without a loose draft or without a chat', () => {
    const drafts: ComposerDrafts = { s1: { text: 'a', routedAgent: null, workpack: null } };
    expect(adoptLooseDraft(drafts, 's2')).toBe(drafts);
    const withLoose = { '': loose };
    expect(adoptLooseDraft(withLoose, null)).toBe(withLoose);
  });
});

describe('the store keeps drafts across chats and the sign-in', () => {
  it('a first chat adopts the loose draft; a change between chats moves nothing', () => {
    const store = createAppStore();
    const s = () => store.getState();
    s().patchDraft(null, { text: 'early' });
    s().setCurrent({ sessionId: 's1' });
    expect(s().drafts).toEqual({ s1: { text: 'early', routedAgent: null, workpack: null } });
    s().patchDraft(null, { text: 'stays loose' });
    s().setCurrent({ sessionId: 's2' });
    expect(Object.keys(s().drafts).sort()).toEqual(['', 's1']);
    expect(draftOf(s().drafts, 's1').text).toBe('early');
  });

  it('the browser-QA fields merge patches', () => {
    const store = createAppStore();
    store.getState().patchBrowserQa({ url: 'https://a.test' });
    store.getState().patchBrowserQa({ failure: 'timeout' });
    expect(store.getState().browserQa).toMatchObject({ url: 'https://a.test', failure: 'timeout', summary: '' });
  });
});
