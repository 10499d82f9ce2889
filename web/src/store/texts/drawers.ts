// Texts of the drawer shell, its registry and the simple drawers.
import type { BilingualText } from '../text';
import type { DrawerKey } from '../types';

/** Each drawer's heading. */
export const drawerTitles = {
  memory: { en: 'Memory', zh: '记忆' },
  artifacts: { en: 'Outputs', zh: '成果' },
  settings: { en: 'Settings', zh: '设置' },
  notifications: { en: 'Notifications', zh: '通知' },
  neural: { en: 'Team activity', zh: '团队动态' },
  members: { en: 'Members', zh: '成员' },
  templates: { en: 'Templates', zh: '模板' },
  company: { en: 'Company goals', zh: '公司目标' },
  connectors: { en: 'Connected tools', zh: '外部工具' },
  schedules: { en: 'Scheduled tasks', zh: '定时交办' },
  workflow: { en: 'Workflow', zh: '流程编排' },
} satisfies Record<DrawerKey, BilingualText>;

/** Fixed subtitles; team activity's is the fallback when the overview has no pulse. */
export const drawerSubtitles = {
  memory: { en: 'Project memory used by your AI team', zh: 'AI 小队使用的项目记忆' },
  artifacts: { en: 'Task files, uploads, and deliverables', zh: '任务文件、上传物与交付成果' },
  neural: { en: 'What your AI team is sensing', zh: 'AI 团队在感知什么' },
  templates: { en: 'Reusable prompts and workflows', zh: '复用提示词与流程' },
  company: { en: 'What you want your AI team to optimize for', zh: '你希望 AI 帮你优化的事' },
  connectors: { en: 'Grant AI access to external sources', zh: '给 AI 授权外部资料源' },
  workflow: { en: 'How this chat hands work across AI and humans', zh: '当前群聊如何在 AI 和真人之间接力' },
} satisfies Partial<Record<DrawerKey, BilingualText>>;

/** The schedules drawer's subtitle, counted. */
export const schedulesSubtitle = (active: number): BilingualText => ({
  en: `${active} active scheduled handoffs`,
  zh: `${active} 条启用中`,
});

export const drawerShellTexts = {
  closePanel: { en: 'Close panel', zh: '关闭面板' },
  noSubtitle: { en: '—', zh: '—' },
} satisfies Record<string, BilingualText>;
