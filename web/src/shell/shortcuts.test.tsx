import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen } from '@testing-library/react';
import { useAppStore } from '../store/appStore';
import { focusChatSearchEvent, focusComposerEvent, useGlobalShortcuts, useKeyboardNavMarker } from './shortcuts';
import { renderInShell, resetStore } from '../testing';

function Keys() {
  useGlobalShortcuts();
  useKeyboardNavMarker();
  return null;
}

function press(key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey', boolean>> = {}) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
  act(() => {
    window.dispatchEvent(event);
  });
  return event;
}

const path = () => screen.getByTestId('location').textContent;

let events: string[];
const record = (e: Event) => events.push(e.type);

beforeEach(() => {
  resetStore();
  events = [];
  window.addEventListener(focusComposerEvent, record);
  window.addEventListener(focusChatSearchEvent, record);
});
afterEach(() => {
  window.removeEventListener(focusComposerEvent, record);
  window.removeEventListener(focusChatSearchEvent, record);
  vi.useRealTimers();
});

describe('Escape', () => {
  it('with nothing open changes nothing and leaves the default action', () => {
    renderInShell(<Keys />);
    const before = useAppStore.getState();
    const event = press('Escape');
    expect(event.defaultPrevented).toBe(false);
    expect(useAppStore.getState()).toBe(before);
  });

  it('closes every overlay on the same press', () => {
    renderInShell(<Keys />);
    useAppStore.setState({
      openDrawer: 'memory',
      taskAuditId: 't1',
      replyingTo: { id: 'm1', text: 'x' },
      activityOpen: true,
      mobileSidebarOpen: true,
    });
    const event = press('Escape');
    expect(event.defaultPrevented).toBe(true);
    const s = useAppStore.getState();
    expect([s.openDrawer, s.taskAuditId, s.replyingTo, s.activityOpen, s.mobileSidebarOpen]).toEqual([
      null,
      null,
      null,
      false,
      false,
    ]);
  });
});

describe('navigation keys', () => {
  it.each([
    ['1', { ctrlKey: true }, '/chats', [focusComposerEvent]],
    ['2', { metaKey: true }, '/team', []],
    ['3', { ctrlKey: true, shiftKey: true }, '/discover', []],
    ['4', { ctrlKey: true }, '/me', []],
    ['K', { ctrlKey: true, shiftKey: true }, '/chats', [focusChatSearchEvent]],
    ['l', { metaKey: true }, '/chats', [focusComposerEvent]],
    ['n', { ctrlKey: true }, '/chats', [focusComposerEvent]],
  ])('%s %j goes to %s and raises %j 80 ms later', (key, mods, target, raised) => {
    vi.useFakeTimers();
    renderInShell(<Keys />, { path: '/approvals' });
    const event = press(key, mods);
    expect(event.defaultPrevented).toBe(true);
    expect(path()).toBe(target);
    act(() => vi.advanceTimersByTime(79));
    expect(events).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    expect(events).toEqual(raised);
  });

  it('K opens and L closes the chat-list sidebar', () => {
    // Fake timers keep the delayed focus events from firing after the test environment is gone.
    vi.useFakeTimers();
    renderInShell(<Keys />);
    press('k', { ctrlKey: true });
    expect(useAppStore.getState().mobileSidebarOpen).toBe(true);
    press('l', { ctrlKey: true });
    expect(useAppStore.getState().mobileSidebarOpen).toBe(false);
  });

  it.each([
    ['1', { ctrlKey: true, altKey: true }],
    ['2', {}],
    ['2', { shiftKey: true }],
    ['x', { ctrlKey: true }],
    ['5', { metaKey: true }],
  ])('%s %j passes untouched', (key, mods) => {
    renderInShell(<Keys />, { path: '/approvals' });
    const event = press(key, mods);
    expect(event.defaultPrevented).toBe(false);
    expect(path()).toBe('/approvals');
  });

  it('runs in the capture phase, before a handler that stops the event', () => {
    renderInShell(
      <>
        <Keys />
        <input data-testid="field" onKeyDown={(e) => e.stopPropagation()} />
      </>,
    );
    fireEvent.keyDown(screen.getByTestId('field'), { key: '2', ctrlKey: true });
    expect(path()).toBe('/team');
  });
});

describe('keyboard-navigation marker', () => {
  it('Tab and arrows set it, pointer input clears it, unmount removes it', () => {
    const root = document.documentElement;
    const { unmount } = renderInShell(<Keys />);
    press('Tab');
    expect(root.classList.contains('varnu-keyboard-nav')).toBe(true);
    fireEvent.mouseDown(window);
    expect(root.classList.contains('varnu-keyboard-nav')).toBe(false);
    press('ArrowDown');
    expect(root.classList.contains('varnu-keyboard-nav')).toBe(true);
    press('a');
    expect(root.classList.contains('varnu-keyboard-nav')).toBe(true);
    unmount();
    expect(root.classList.contains('varnu-keyboard-nav')).toBe(false);
  });
});
