import { describe, expect, it } from 'vitest';
import type { SessionAgent } from '../api';
import { createAppStore } from './appStore';
import { emptyBrowserQaFields, emptyDraft, type SendInFlight } from './drafts';
import type { CurrentSelection } from './types';

const ada = { agentId: 'sa-ada', name: 'Ada' } as SessionAgent;

describe('the store keeps one draft', () => {
  it('merges patches into it', () => {
    const store = createAppStore();
    store.getState().patchDraft({ text: 'mine' });
    store.getState().patchDraft({ routedAgent: ada });
    expect(store.getState().draft).toEqual({ text: 'mine', routedAgent: ada, workpack: null });
  });

  it.each<[string, string | null, CurrentSelection, boolean]>([
    ['another chat drops mention and workpack', 's1', { sessionId: 's2' }, true],
    ['closing the chat drops them', 's1', { sessionId: null }, true],
    ['the first chat of a first send keeps them', null, { sessionId: 's1' }, false],
    ['the same chat again keeps them', 's1', { sessionId: 's1', projectId: 'p1' }, false],
    ['a new project alone keeps them', 's1', { projectId: 'p2' }, false],
  ])('%s; the text always stays', (_name, from, selection, dropped) => {
    const store = createAppStore();
    const s = () => store.getState();
    store.setState({ currentSessionId: from });
    s().patchDraft({ text: 'typed', routedAgent: ada, workpack: 'code' });
    s().setCurrent(selection);
    expect(s().draft).toEqual(
      dropped
        ? { text: 'typed', routedAgent: null, workpack: null }
        : { text: 'typed', routedAgent: ada, workpack: 'code' },
    );
  });

  it('ends only the send that is in flight', () => {
    const store = createAppStore();
    const s = () => store.getState();
    const first: SendInFlight = { text: 'first' };
    const second: SendInFlight = { text: 'second' };
    s().startSend(first);
    expect(s().sendInFlight).toBe(first);
    s().startSend(second);
    s().endSend(first);
    expect(s().sendInFlight).toBe(second);
    s().endSend(second);
    expect(s().sendInFlight).toBeNull();
  });

  it('the browser-QA fields merge patches', () => {
    const store = createAppStore();
    store.getState().patchBrowserQa({ url: 'https://a.test' });
    store.getState().patchBrowserQa({ failure: 'timeout' });
    expect(store.getState().browserQa).toMatchObject({ url: 'https://a.test', failure: 'timeout', summary: '' });
  });

  it('a sign-out forgets all of the account that leaves and keeps the settings', () => {
    const store = createAppStore();
    const s = () => store.getState();
    s().setBackendUrl('http://127.0.0.1:8080');
    s().setLocale('zh');
    s().setOpenDrawer('settings');
    s().patchDraft({ text: 'secret', routedAgent: ada, workpack: 'code' });
    s().startSend({ text: 'secret' });
    s().patchBrowserQa({ url: 'https://a.test', summary: 'found' });
    s().setCurrent({ projectId: 'p1', sessionId: 's1', memberId: 'm1' });
    s().setReplyingTo({ id: 'm1', text: 'quoted' });
    s().addItem({ id: 'd1', kind: 'file', name: 'notes.txt', uploadedAt: '', status: 'uploaded', serverId: 'a1' });
    s().setTaskAuditId('t1');
    s().appendReply({ id: 'r1', agentName: 'Iris', text: 'hi', streaming: false, receivedAt: '' });
    s().appendOutput({ id: 'o1', title: 'o', type: 'doc', downloadUrl: '', receivedAt: '' });
    s().forgetAccount();
    expect(s()).toMatchObject({
      draft: emptyDraft,
      sendInFlight: null,
      browserQa: emptyBrowserQaFields,
      replyingTo: null,
      items: [],
      currentProjectId: null,
      currentSessionId: null,
      currentMemberId: null,
      tasks: [],
      taskAuditId: null,
      replies: [],
      outputs: [],
      unseenActivityCount: 0,
      backendUrl: 'http://127.0.0.1:8080',
      locale: 'zh',
      openDrawer: 'settings',
    });
  });
});
