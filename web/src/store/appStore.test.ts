import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('../settings', () => ({
  defaultBackendUrl: 'https://api.varnu.test',
  productWebHosts: [],
  defaultWebWorkspaceUrl: 'https://varnu.app/workspace',
  localQaPhone: '13800000000',
  localQaCode: '123456',
}));

import { task } from '../testing/fixtures';
import { createAppStore } from './appStore';
import type { ActivityOutput, ActivityReply, DropItem } from './types';

afterEach(() => {
  document.documentElement.classList.remove('dark');
  vi.unstubAllGlobals();
});

const reply = (id: string): ActivityReply => ({ id, agentName: 'Iris', text: 'a', streaming: true, receivedAt: '' });
const output = (id: string): ActivityOutput => ({ id, title: id, type: 'doc', downloadUrl: '', receivedAt: '' });
const item = (id: string): DropItem => ({ id, kind: 'file', name: id, uploadedAt: '', status: 'uploading' });

describe('settings read at start', () => {
  it.each([
    [null, 'https://api.varnu.test'],
    ['', 'https://api.varnu.test'],
    ['  http://mine.test  ', '  http://mine.test  '],
  ])('stored backend URL %j gives %j for the field and the health record', (stored, expected) => {
    if (stored !== null) localStorage.setItem('varnu.backendUrl', stored);
    const state = createAppStore().getState();
    expect(state.backendUrl).toBe(expected);
    expect(state.backend).toEqual({ online: false, url: expected });
  });

  it.each([
    [null, false, 'light'],
    [null, true, 'dark'],
    ['light', true, 'light'],
    ['', true, 'dark'],
  ])('stored theme %j with a dark system %j gives %j', (stored, systemDark, expected) => {
    if (stored !== null) localStorage.setItem('varnu.theme', stored);
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: systemDark && query === '(prefers-color-scheme: dark)',
    }));
    expect(createAppStore().getState().theme).toBe(expected);
  });

  it('defaults the locale to English and keeps a stored one', () => {
    expect(createAppStore().getState().locale).toBe('en');
    localStorage.setItem('varnu.locale', 'zh');
    expect(createAppStore().getState().locale).toBe('zh');
  });
});

describe('setters persist their keys', () => {
  it('writes the backend URL as typed, the theme with the root class, and the locale', () => {
    const store = createAppStore();
    store.getState().setBackendUrl(' http://typed ');
    expect([localStorage.getItem('varnu.backendUrl'), store.getState().backendUrl]).toEqual([
      ' http://typed ',
      ' http://typed ',
    ]);
    store.getState().setTheme('dark');
    expect([localStorage.getItem('varnu.theme'), document.documentElement.classList.contains('dark')]).toEqual([
      'dark',
      true,
    ]);
    store.getState().setTheme('light');
    expect([localStorage.getItem('varnu.theme'), document.documentElement.classList.contains('dark')]).toEqual([
      'light',
      false,
    ]);
    store.getState().setLocale('zh');
    expect([localStorage.getItem('varnu.locale'), store.getState().locale]).toEqual(['zh', 'zh']);
    // A later store starts from what was written.
    expect(createAppStore().getState()).toMatchObject({ backendUrl: ' http://typed ', theme: 'light', locale: 'zh' });
  });
});

describe('selection and lists', () => {
  it('replaces only the given parts of the selection, null included', () => {
    const store = createAppStore();
    store.getState().setCurrent({ projectId: 'p', sessionId: 's', memberId: 'm' });
    store.getState().setCurrent({ sessionId: 's2' });
    expect(store.getState()).toMatchObject({ currentProjectId: 'p', currentSessionId: 's2', currentMemberId: 'm' });
    store.getState().setCurrent({ memberId: null });
    expect(store.getState()).toMatchObject({ currentProjectId: 'p', currentSessionId: 's2', currentMemberId: null });
  });

  it('drops the reply target when another chat becomes current, and only then', () => {
    const store = createAppStore();
    store.getState().setCurrent({ projectId: 'p', sessionId: 's' });
    store.getState().setReplyingTo({ id: 'm1', text: 'quoted' });
    store.getState().setCurrent({ projectId: 'p', sessionId: 's' });
    store.getState().setCurrent({ memberId: 'm' });
    expect(store.getState().replyingTo).toEqual({ id: 'm1', text: 'quoted' });
    store.getState().setCurrent({ sessionId: 's2' });
    expect(store.getState().replyingTo).toBeNull();
  });

  it('keeps the drop tray newest first and patches by id', () => {
    const store = createAppStore();
    store.getState().addItem(item('a'));
    store.getState().addItem(item('b'));
    store.getState().updateItem('a', { status: 'uploaded', serverId: 'srv' });
    expect(store.getState().items.map((i) => [i.id, i.status, i.serverId])).toEqual([
      ['b', 'uploading', undefined],
      ['a', 'uploaded', 'srv'],
    ]);
    store.getState().removeItem('b');
    expect(store.getState().items.map((i) => i.id)).toEqual(['a']);
    store.getState().clearItems();
    expect(store.getState().items).toEqual([]);
  });

  it('upserts a known task in place and puts a new one first', () => {
    const store = createAppStore();
    store.getState().setTasks([task('t1', { title: 't1' }), task('t2', { title: 't2' })]);
    store.getState().upsertTask(task('t2', { title: 'renamed' }));
    store.getState().upsertTask(task('t3', { title: 't3' }));
    expect(store.getState().tasks.map((t) => `${t.id}:${t.title}`)).toEqual(['t3:t3', 't1:t1', 't2:renamed']);
  });

  it('caps replies at 50 and outputs at 30, dropping the oldest', () => {
    const store = createAppStore();
    for (let i = 1; i <= 51; i += 1) store.getState().appendReply(reply(`r${i}`));
    for (let i = 1; i <= 31; i += 1) store.getState().appendOutput(output(`o${i}`));
    const { replies, outputs } = store.getState();
    expect([replies.length, replies[0].id, replies[49].id]).toEqual([50, 'r51', 'r2']);
    expect([outputs.length, outputs[0].id, outputs[29].id]).toEqual([30, 'o31', 'o2']);
  });

  it('patches a reply text and its streaming flag only when given', () => {
    const store = createAppStore();
    store.getState().appendReply(reply('r'));
    store.getState().patchReply('r', 'b');
    expect(store.getState().replies[0]).toMatchObject({ text: 'ab', streaming: true });
    store.getState().patchReply('r', 'c', false);
    expect(store.getState().replies[0]).toMatchObject({ text: 'abc', streaming: false });
  });

  it('counts unseen activity only while the panel is closed', () => {
    const store = createAppStore();
    store.getState().appendReply(reply('r1'));
    store.getState().appendOutput(output('o1'));
    expect(store.getState().unseenActivityCount).toBe(2);
    store.getState().setActivityOpen(true);
    expect(store.getState().unseenActivityCount).toBe(0);
    store.getState().appendReply(reply('r2'));
    expect(store.getState().unseenActivityCount).toBe(0);
    store.getState().setActivityOpen(false);
    store.getState().appendOutput(output('o2'));
    store.getState().setActivityOpen(false);
    expect(store.getState().unseenActivityCount).toBe(1);
    store.getState().markActivitySeen();
    expect(store.getState().unseenActivityCount).toBe(0);
  });

  it('sets the simple fields', () => {
    const store = createAppStore();
    const s = store.getState();
    s.setOpenDrawer('templates');
    s.setReplyingTo({ id: 'm', text: 't' });
    s.setMobileSidebarOpen(true);
    s.setBackend({ online: true, latencyMs: 12, url: 'u' });
    s.setTaskAuditId('t9');
    expect(store.getState()).toMatchObject({
      openDrawer: 'templates',
      replyingTo: { id: 'm', text: 't' },
      mobileSidebarOpen: true,
      backend: { online: true, latencyMs: 12, url: 'u' },
      taskAuditId: 't9',
    });
  });
});
