// Texts of the Me page and its sign-out dialog.
import type { BilingualText } from '../text';

export const meTexts = {
  you: { en: 'You', zh: 'You' },
  noEmail: { en: '—', zh: '—' },
  usageLoading: { en: 'Usage loading…', zh: '用量加载中…' },
  teams: { en: 'Teams', zh: '团队' },
  aiPeople: { en: 'AI people', zh: 'AI 成员' },
  thisMonth: { en: 'This month', zh: '本月' },
  noValue: { en: '—', zh: '—' },
  companyGoals: { en: 'Company goals', zh: '公司目标' },
  members: { en: 'Members & collaboration', zh: '成员与协作' },
  connectors: { en: 'Connected tools', zh: '外部工具' },
  schedules: { en: 'Scheduled tasks', zh: '定时交办' },
  templates: { en: 'Templates', zh: '模板' },
  neural: { en: 'Team activity', zh: '团队动态' },
  notifications: { en: 'Notifications', zh: '通知' },
  allCaughtUp: { en: 'All caught up', zh: '已读完' },
  settings: { en: 'Settings & language', zh: '设置与语言' },
  unified: { en: 'Unified', zh: '统一管理' },
  runtime: { en: 'Runtime status', zh: '运行状态' },
  ready: { en: 'Ready', zh: '就绪' },
  runtimeSub: { en: 'Backend, auth, and tool connectors', zh: '后端、登录态与工具连接' },
  signOut: { en: 'Sign out', zh: '退出登录' },
  signingOut: { en: 'Signing out…', zh: '正在退出…' },
  dialogTitle: { en: 'Sign out?', zh: '退出当前账号？' },
  dialogBody: {
    en: 'You can sign back in anytime. Local draft UI state will be cleared.',
    zh: '你可以随时重新登录。本地临时界面状态会被清掉。',
  },
  cancel: { en: 'Cancel', zh: '取消' },
  confirm: { en: 'Sign out', zh: '退出' },
} satisfies Record<string, BilingualText>;

/** Counted texts of the Me page; numbers come already formatted. */
export const meCountTexts = {
  conversations: (n: string): BilingualText => ({ en: `${n} AI conversations · this month`, zh: `本月聊了 ${n} 次` }),
  members: (n: string): BilingualText => ({ en: `${n} members`, zh: `${n} 位` }),
  groupRooms: (n: string): BilingualText => ({ en: `${n} group rooms`, zh: `${n} 个群聊` }),
  signals: (n: string): BilingualText => ({ en: `${n} signals`, zh: `${n} 条信号` }),
  unread: (n: string): BilingualText => ({ en: `${n} unread`, zh: `${n} 未读` }),
  connectors: (configured: string, total: string): BilingualText => ({
    en: `${configured}/${total} connectors`,
    zh: `${configured}/${total} 个连接器`,
  }),
};
