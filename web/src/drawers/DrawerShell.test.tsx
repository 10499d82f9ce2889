import { describe, expect, it, beforeEach, vi } from 'vitest';
import { act, fireEvent, screen, within } from '@testing-library/react';
import { useAppStore, drawerKeys, type DrawerKey } from '../store';
import { renderDrawer as renderInShell, resetDrawerStore as resetStore } from '../testing';
import { DrawerShell } from './DrawerShell';
import { drawerRegistry } from './registry';
import * as drawers from './index';

beforeEach(() => resetStore());

const expected: Array<[DrawerKey, string, string, string | null, number]> = [
  ['memory', 'Memory', '记忆', 'Project memory used by your AI team', 420],
  ['artifacts', 'Outputs', '成果', 'Task files, uploads, and deliverables', 440],
  ['settings', 'Settings', '设置', null, 380],
  ['notifications', 'Notifications', '通知', null, 380],
  ['neural', 'Team activity', '团队动态', 'What your AI team is sensing', 380],
  ['members', 'Members', '成员', null, 380],
  ['templates', 'Templates', '模板', 'Reusable prompts and workflows', 380],
  ['company', 'Company goals', '公司目标', 'What you want your AI team to optimize for', 380],
  ['connectors', 'Connected tools', '外部工具', 'Grant AI access to external sources', 460],
  ['schedules', 'Scheduled tasks', '定时交办', null, 460],
  ['workflow', 'Workflow', '流程编排', 'How this chat hands work across AI and humans', 560],
];

describe('drawer registry', () => {
  it('holds the eleven keys with their headings, subtitles and widths', () => {
    expect(Object.keys(drawerRegistry).sort()).toEqual([...drawerKeys].sort());
    for (const [key, en, zh, subtitle, width] of expected) {
      const entry = drawerRegistry[key];
      expect([key, entry.title.en, entry.title.zh, entry.subtitle?.en ?? null, entry.width]).toEqual([
        key,
        en,
        zh,
        subtitle,
        width,
      ]);
    }
  });
});

describe('DrawerShell', () => {
  it('renders nothing while another drawer or none is open', () => {
    renderInShell(<DrawerShell drawerKey="memory">body</DrawerShell>);
    expect(screen.queryByRole('dialog')).toBeNull();
    act(() => useAppStore.getState().setOpenDrawer('settings'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByText('body')).toBeNull();
  });

  it('opens as a labelled modal dialog with the registry heading, subtitle and width', () => {
    resetStore({ openDrawer: 'artifacts' });
    renderInShell(<DrawerShell drawerKey="artifacts">body</DrawerShell>);
    const dialog = screen.getByRole('dialog', { name: 'Outputs' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.getAttribute('aria-labelledby')).toBe('native-artifacts-drawer-title');
    expect(dialog.getAttribute('data-testid')).toBe('native-artifacts-drawer-shell');
    expect([dialog.style.width, dialog.style.maxWidth]).toEqual(['440px', '100vw']);
    expect(within(dialog).getByText('Task files, uploads, and deliverables')).toBeTruthy();
    expect(within(dialog).getByText('body')).toBeTruthy();
  });

  it('takes the Chinese heading and explicit props over the registry', () => {
    resetStore({ openDrawer: 'schedules', locale: 'zh' });
    renderInShell(
      <DrawerShell drawerKey="schedules" title="X" titleZh="定时" subtitle="3 条启用中" width={500}>
        body
      </DrawerShell>,
    );
    const dialog = screen.getByRole('dialog', { name: '定时' });
    expect(dialog.style.width).toBe('500px');
    expect(within(dialog).getByText('3 条启用中')).toBeTruthy();
    expect(within(dialog).getByRole('button', { name: '关闭面板' }).getAttribute('title')).toBe('关闭面板');
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' })],
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close panel' }))],
    ['the backdrop', () => fireEvent.click(document.querySelector('[aria-hidden="true"].fixed') as Element)],
  ])('closes on %s', (_name, close) => {
    resetStore({ openDrawer: 'memory' });
    renderInShell(<DrawerShell drawerKey="memory">body</DrawerShell>);
    act(() => close());
    expect(useAppStore.getState().openDrawer).toBeNull();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('ignores other keys and clicks on the panel, and drops its Escape listener once closed', () => {
    resetStore({ openDrawer: 'memory' });
    renderInShell(<DrawerShell drawerKey="memory">body</DrawerShell>);
    fireEvent.keyDown(document, { key: 'Enter' });
    fireEvent.click(screen.getByText('body'));
    expect(useAppStore.getState().openDrawer).toBe('memory');
    act(() => useAppStore.getState().setOpenDrawer(null));
    act(() => useAppStore.getState().setOpenDrawer('settings'));
    fireEvent.keyDown(document, { key: 'Escape' });
    // Only an open shell listens: with this one closed, Escape leaves the other drawer's key alone.
    expect(useAppStore.getState().openDrawer).toBe('settings');
  });

  it('moves focus into the panel on open and back to the opener on close', () => {
    renderInShell(
      <>
        <button type="button" onClick={() => useAppStore.getState().setOpenDrawer('memory')}>
          opener
        </button>
        <DrawerShell drawerKey="memory">body</DrawerShell>
      </>,
    );
    const opener = screen.getByRole('button', { name: 'opener' });
    opener.focus();
    act(() => opener.click());
    expect(document.activeElement).toBe(screen.getByRole('dialog'));
    act(() => fireEvent.keyDown(document, { key: 'Escape' }));
    expect(document.activeElement).toBe(opener);
  });

  it('keeps Tab inside the open panel', () => {
    renderInShell(
      <>
        <button type="button">behind</button>
        <DrawerShell drawerKey="memory">
          <input aria-label="field" />
        </DrawerShell>
      </>,
    );
    act(() => useAppStore.getState().setOpenDrawer('memory'));
    const close = screen.getByRole('button', { name: 'Close panel' });
    const field = screen.getByRole('textbox', { name: 'field' });
    // From the panel itself (focused on open) Tab goes to its first control; from the last one round again.
    fireEvent.keyDown(document.activeElement as Element, { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    field.focus();
    fireEvent.keyDown(field, { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(field);
  });
});

describe('drawer components', () => {
  const components = [
    drawers.MemoryDrawer,
    drawers.OutputsDrawer,
    drawers.SettingsDrawer,
    drawers.NotificationsDrawer,
    drawers.TeamActivityDrawer,
    drawers.MembersDrawer,
    drawers.TemplatesDrawer,
    drawers.CompanyGoalsDrawer,
    drawers.ConnectorsDrawer,
    drawers.SchedulesDrawer,
    drawers.WorkflowDrawer,
  ];

  it('show exactly the one open drawer, with its registry heading and width', () => {
    // The drawers load in the background; nothing here needs an answer.
    vi.stubGlobal(
      'fetch',
      vi.fn(() => Promise.reject(new TypeError('offline'))),
    );
    renderInShell(
      <>
        {components.map((C, i) => (
          <C key={i} />
        ))}
      </>,
    );
    for (const [key, en, , , width] of expected) {
      act(() => useAppStore.getState().setOpenDrawer(key));
      const dialogs = document.querySelectorAll<HTMLElement>('[role="dialog"]');
      expect(dialogs).toHaveLength(1);
      expect(dialogs[0].getAttribute('data-testid')).toBe(`native-${key}-drawer-shell`);
      expect(document.getElementById(`native-${key}-drawer-title`)?.textContent).toBe(en);
      expect(dialogs[0].style.width).toBe(`${width}px`);
    }
    vi.unstubAllGlobals();
  });
});
