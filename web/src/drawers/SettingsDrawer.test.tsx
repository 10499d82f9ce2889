import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { authChangedEvent, backendApi, getAuthToken, storeAuthTokens } from '../api';
import { backendUrlKey, localeKey, themeKey, useAppStore } from '../store';
import { committableBackendUrl } from './backendAddress';
import { SettingsDrawer } from './SettingsDrawer';
import { catchToasts, renderDrawer, resetDrawerStore, testBase } from '../testing';

beforeEach(() => {
  window.localStorage.clear();
  resetDrawerStore({ openDrawer: 'settings', theme: 'light' });
});
afterEach(() => vi.restoreAllMocks());

describe('committableBackendUrl', () => {
  it.each([
    ['http://127.0.0.1:8080', 'http://127.0.0.1:8080'],
    ['  https://api.example.com/base  ', 'https://api.example.com/base'],
    ['HTTP://localhost:3000', 'HTTP://localhost:3000'],
    ['x', null],
    ['', null],
    ['127.0.0.1:8080', null],
    ['localhost', null],
    ['http://', null],
    ['http:/host', null],
    ['ftp://example.com', null],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['http://exa mple.com', null],
  ])('%j -> %j', (text, expected) => {
    expect(committableBackendUrl(text)).toBe(expected);
  });
});

describe('SettingsDrawer', () => {
  it('switches theme and language at once and stores them', () => {
    renderDrawer(<SettingsDrawer />);
    fireEvent.change(screen.getByTestId('native-settings-theme'), { target: { value: 'dark' } });
    expect(useAppStore.getState().theme).toBe('dark');
    expect(window.localStorage.getItem(themeKey)).toBe('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    fireEvent.change(screen.getByTestId('native-settings-locale'), { target: { value: 'zh' } });
    expect(useAppStore.getState().locale).toBe('zh');
    expect(window.localStorage.getItem(localeKey)).toBe('zh');
    expect(document.getElementById('native-settings-drawer-title')?.textContent).toBe('设置');
    for (const text of ['外观', '主题', '语言', '后端', '改这里影响所有数据', '退出登录', '深色', '中文']) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    fireEvent.change(screen.getByTestId('native-settings-theme'), { target: { value: 'light' } });
    expect(document.documentElement.classList.contains('dark')).toBe(false);
  });

  it('commits the address on Enter only, trimmed, never keystroke by keystroke', () => {
    renderDrawer(<SettingsDrawer />);
    const input = screen.getByTestId('native-settings-backend-url') as HTMLInputElement;
    expect(input.value).toBe(testBase);
    for (const partial of ['h', 'http://192.168.1', ' http://127.0.0.2:8081 ']) {
      fireEvent.change(input, { target: { value: partial } });
      expect(useAppStore.getState().backendUrl).toBe(testBase);
    }
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(useAppStore.getState().backendUrl).toBe('http://127.0.0.2:8081');
    expect(window.localStorage.getItem(backendUrlKey)).toBe('http://127.0.0.2:8081');
    expect(input.value).toBe('http://127.0.0.2:8081');
    expect(document.querySelector('[role="alert"]')).toBeNull();
  });

  it('commits the address when the field is left', () => {
    renderDrawer(<SettingsDrawer />);
    const input = screen.getByTestId('native-settings-backend-url');
    fireEvent.change(input, { target: { value: 'https://example.test' } });
    fireEvent.blur(input);
    expect(useAppStore.getState().backendUrl).toBe('https://example.test');
  });

  it.each([['Enter'], ['blur']])('refuses a partial address on %s, keeping the stored one and the text', (how) => {
    const setBackendUrl = vi.fn();
    useAppStore.setState({ setBackendUrl });
    renderDrawer(<SettingsDrawer />);
    const input = screen.getByTestId('native-settings-backend-url') as HTMLInputElement;
    fireEvent.change(input, { target: { value: 'x' } });
    if (how === 'Enter') fireEvent.keyDown(input, { key: 'Enter' });
    else fireEvent.blur(input);
    expect(setBackendUrl).not.toHaveBeenCalled();
    expect(screen.getByText('Enter a full http:// or https:// address').getAttribute('role')).toBe('alert');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(input.value).toBe('x');
    // Typing again clears the complaint.
    fireEvent.change(input, { target: { value: 'x2' } });
    expect(document.querySelector('[role="alert"]')).toBeNull();
  });

  it('shows the complaint in Chinese', () => {
    resetDrawerStore({ openDrawer: 'settings', locale: 'zh' });
    renderDrawer(<SettingsDrawer />);
    const input = screen.getByTestId('native-settings-backend-url');
    fireEvent.change(input, { target: { value: 'localhost' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(screen.getByText('请输入完整的 http:// 或 https:// 地址').getAttribute('role')).toBe('alert');
  });

  it('does not re-store an unchanged address, and ignores the Enter that ends a composition', () => {
    const setBackendUrl = vi.fn();
    useAppStore.setState({ setBackendUrl });
    renderDrawer(<SettingsDrawer />);
    const input = screen.getByTestId('native-settings-backend-url');
    fireEvent.keyDown(input, { key: 'Enter' });
    fireEvent.change(input, { target: { value: 'http://127.0.0.3:1' } });
    fireEvent.keyDown(input, { key: 'Enter', isComposing: true });
    fireEvent.keyDown(input, { key: 'Enter', keyCode: 229 });
    expect(setBackendUrl).not.toHaveBeenCalled();
  });

  it('follows an address changed elsewhere', () => {
    renderDrawer(<SettingsDrawer />);
    const input = screen.getByTestId('native-settings-backend-url') as HTMLInputElement;
    fireEvent.change(input, { target: { value: 'x' } });
    fireEvent.blur(input);
    useAppStore.getState().setBackendUrl('http://127.0.0.9:9');
    return waitFor(() => {
      expect(input.value).toBe('http://127.0.0.9:9');
      expect(document.querySelector('[role="alert"]')).toBeNull();
    });
  });

  it('signs out: tokens dropped, auth change announced, info toast, drawer left open', async () => {
    const toasts = catchToasts();
    storeAuthTokens('secret-token', 'csrf');
    const announced = vi.fn();
    window.addEventListener(authChangedEvent, announced);
    const signOut = vi.spyOn(backendApi, 'signOut');
    renderDrawer(<SettingsDrawer />);
    fireEvent.click(screen.getByTestId('native-settings-sign-out'));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'info', text: 'Signed out' }]));
    window.removeEventListener(authChangedEvent, announced);
    expect(signOut).toHaveBeenCalledTimes(1);
    expect(getAuthToken()).toBeFalsy();
    expect(announced).toHaveBeenCalled();
    expect(useAppStore.getState().openDrawer).toBe('settings');
  });
});
