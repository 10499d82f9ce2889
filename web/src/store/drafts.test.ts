import { describe, expect, it } from 'vitest';
import type { SessionAgent } from '../api';
import { createAppStore, forgottenAtSignOut, keptAtSignOut } from './appStore';
import type { SendInFlight } from './drafts';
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

  it("every field of the store is the account's or the device's, never both or neither", () => {
    const fields = Object.entries(createAppStore().getState())
      .filter(([, value]) => typeof value !== 'function')
      .map(([key]) => key);
    const account = Object.keys(forgottenAtSignOut);
    const device: readonly string[] = keptAtSignOut;
    expect(fields.filter((key) => account.includes(key) === device.includes(key))).toEqual([]);
    // Neither list names a field the store no longer has.
    expect([...account, ...device].filter((key) => !fields.includes(key))).toEqual([]);
  });

  it('a sign-out puts back every field of the account and keeps every field of the device', () => {
    const store = createAppStore();
    const fields = Object.entries(store.getState()).filter(([, value]) => typeof value !== 'function');
    // Each field holds a value of its own that no initial value equals.
    const touched = Object.fromEntries(fields.map(([key]) => [key, { touched: key }]));
    store.setState(touched);
    store.getState().forgetAccount();
    const after = store.getState() as unknown as Record<string, unknown>;
    for (const [key] of fields) {
      const expected =
        key in forgottenAtSignOut ? forgottenAtSignOut[key as keyof typeof forgottenAtSignOut] : touched[key];
      expect({ key, value: after[key] }).toEqual({ key, value: expected });
    }
  });
});
