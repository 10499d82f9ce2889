import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { useAppStore } from './appStore';
import { splitBilingualLabel, useLocale, useTexts } from './text';
import { loginErrorText } from './texts/login';

afterEach(cleanup);

describe('splitBilingualLabel', () => {
  it.each([
    ['Chat-first · 聊天优先', 'zh', '聊天优先'],
    ['Chat-first · 聊天优先', 'en', 'Chat-first'],
    ['编辑 · 研究 · 推广 · SEO', 'zh', '编辑，研究，推广'],
    ['编辑 · 研究 · 推广 · SEO', 'en', 'SEO'],
    ['Explore · Click · Verify · Report · 巡检 · 点击', 'fr', 'Explore · Click · Verify · Report'],
    ['No separator', 'zh', 'No separator'],
    ['One · Two', 'zh', 'One · Two'],
    ['一 · 二', 'en', '一 · 二'],
    ['Solo ·  · ', 'zh', 'Solo ·  · '],
    ['', 'zh', ''],
    [undefined, 'en', ''],
  ])('%j for %s gives %j', (label, locale, expected) => {
    expect(splitBilingualLabel(label, locale)).toBe(expected);
  });
});

function Probe() {
  const t = useTexts();
  const locale = useLocale();
  return <p data-testid="probe">{`${locale}:${t({ en: 'Sign in', zh: '登录' })}`}</p>;
}

describe('text picker', () => {
  it('follows the store locale', () => {
    render(<Probe />);
    expect(screen.getByTestId('probe').textContent).toBe('en:Sign in');
    act(() => useAppStore.getState().setLocale('zh'));
    expect(screen.getByTestId('probe').textContent).toBe('zh:登录');
    act(() => useAppStore.getState().setLocale('en'));
  });
});

describe('loginErrorText', () => {
  it.each([
    [new Error('INVALID_CREDENTIALS'), 'en', 'Email or password is incorrect.'],
    ['x EMAIL_NOT_VERIFIED', 'zh', '邮箱还未验证，请先完成验证。'],
    [new Error('USER_NOT_ACTIVE'), 'en', 'This account is not active.'],
    [new Error('LOGIN_FAILED_429'), 'en', 'Too many failed attempts. Try again later.'],
    [new Error('LOGIN_LOCKED'), 'zh', '登录失败次数过多，请稍后再试。'],
    [undefined, 'en', 'Sign-in failed. Check the email, password and API URL.'],
    [new Error('LOGIN_FAILED_500'), 'zh', '登录失败，请检查账号、密码和 API 地址。'],
  ])('%j in %s', (error, locale, expected) => {
    expect(loginErrorText(error, locale)).toBe(expected);
  });
});
