// Texts of the sign-in gate.
import { unusableTokenCode } from '../../api/core';
import { textFor, type BilingualText } from '../text';

export const loginTexts = {
  /** The language toggle names the other language. */
  localeToggle: { en: '中', zh: 'EN' },
  kicker: { en: 'Native IM client', zh: '原生 IM 客户端' },
  title: { en: 'Sign in, then work with your AI team from chat.', zh: '登录后，直接在聊天里调度你的 AI 团队。' },
  body: {
    en: 'The native client uses the same workspace API as Web IM. Chats, AI teammates, tasks, approvals, memory and outputs stay connected to the same Varnu account.',
    zh: '原生客户端连接同一套 workspace API。群聊、AI 成员、任务、审批、记忆和成果都会回到同一个 Varnu 账号下。',
  },
  signIn: { en: 'Sign in', zh: '登录' },
  signInBody: { en: 'Use your Varnu account to connect this device.', zh: '用 Varnu 账号连接这台设备。' },
  email: { en: 'Email', zh: '邮箱' },
  password: { en: 'Password', zh: '密码' },
  api: { en: 'API', zh: 'API' },
  continue: { en: 'Enter workspace', zh: '进入工作台' },
  working: { en: 'Signing in...', zh: '正在登录...' },
  localQa: { en: 'Use local QA login', zh: '使用本地 QA 登录' },
  apiRequired: { en: 'Enter an API URL first.', zh: '请先填写 API 地址。' },
  credentialsRequired: { en: 'Enter email and password.', zh: '请输入邮箱和密码。' },
  checking: { en: 'Checking sign-in status…', zh: '正在确认登录状态…' },
  /** Before the failed sign-in check's own error, on one line. */
  checkFailed: { en: 'Could not confirm the sign-in: ', zh: '无法确认登录状态：' },
  languageToEnglish: { en: 'EN', zh: 'EN' },
  languageToChinese: { en: '中', zh: '中' },
} satisfies Record<string, BilingualText>;

export const loginPoints: { title: BilingualText; body: BilingualText }[] = [
  {
    title: { en: 'Group chat', zh: '群聊协同' },
    body: { en: 'Talk to the whole AI team.', zh: '直接和整支 AI 团队对话。' },
  },
  {
    title: { en: '1:1 handoff', zh: '单聊交接' },
    body: { en: 'Open focused work with one teammate.', zh: '把任务交给某一个 AI 成员。' },
  },
  {
    title: { en: 'Traceable work', zh: '过程留痕' },
    body: { en: 'Tasks and outputs stay attached.', zh: '任务和成果持续挂在会话上。' },
  },
];

/** Sign-in failures by the code their text contains; the first match wins, the last row matches anything. */
export const loginErrorRows: { codes: string[]; text: BilingualText }[] = [
  { codes: ['INVALID_CREDENTIALS'], text: { en: 'Email or password is incorrect.', zh: '账号或密码不正确。' } },
  { codes: ['EMAIL_NOT_VERIFIED'], text: { en: 'Email is not verified yet.', zh: '邮箱还未验证，请先完成验证。' } },
  { codes: ['USER_NOT_ACTIVE'], text: { en: 'This account is not active.', zh: '账号未启用，请联系管理员。' } },
  {
    codes: [unusableTokenCode],
    text: {
      en: 'The service sent a sign-in token that cannot be used. Check the API URL.',
      zh: '服务返回的登录令牌无法使用，请检查 API 地址。',
    },
  },
  {
    codes: ['LOGIN_LOCKED', '429'],
    text: { en: 'Too many failed attempts. Try again later.', zh: '登录失败次数过多，请稍后再试。' },
  },
];

export const loginErrorFallback: BilingualText = {
  en: 'Sign-in failed. Check the email, password and API URL.',
  zh: '登录失败，请检查账号、密码和 API 地址。',
};

/** The message shown for a failed sign-in, given the error. */
export function loginErrorEntry(error: unknown): BilingualText {
  let text: string;
  if (error instanceof Error) text = error.message;
  else if (error === undefined || error === null || error === '') text = 'LOGIN_FAILED';
  else text = String(error);
  const row = loginErrorRows.find((candidate) => candidate.codes.some((code) => text.includes(code)));
  return row ? row.text : loginErrorFallback;
}

export function loginErrorText(error: unknown, locale: string): string {
  return textFor(loginErrorEntry(error), locale);
}
