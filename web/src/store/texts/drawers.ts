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

export const memoryDrawerTexts = {
  openChatFirst: {
    en: 'Open a chat first so Varnu can choose the right project memory.',
    zh: '先打开一个聊天，Varnu 才能定位对应项目记忆。',
  },
  total: { en: 'Total', zh: '全部' },
  pinned: { en: 'Pinned', zh: '置顶' },
  private: { en: 'Private', zh: '私有' },
  pending: { en: 'Pending', zh: '待审' },
  addMemory: { en: 'Add memory', zh: '新增记忆' },
  placeholder: {
    en: 'Write a fact, preference, boundary, or decision for the AI team to remember.',
    zh: '写下希望 AI 小队记住的事实、偏好、边界或决定。',
  },
  save: { en: 'Save to memory', zh: '存入记忆' },
  saving: { en: 'Saving', zh: '保存中' },
  saved: { en: 'Memory saved', zh: '记忆已保存' },
  saveFailed: { en: 'Save failed: ', zh: '保存失败: ' },
  loading: { en: 'Loading memory...', zh: '正在读取记忆...' },
  failed: { en: 'Memory request failed.', zh: '记忆请求失败。' },
  empty: {
    en: 'No project memory yet. Add one above or create memory from an output.',
    zh: '还没有项目记忆。可以在上方新增，也可以从成果转成记忆。',
  },
  pinnedBadge: { en: 'PINNED', zh: 'PINNED' },
  delete: { en: 'Delete', zh: 'Delete' },
  removed: { en: 'Memory removed', zh: '记忆已删除' },
  deleteFailed: { en: 'Delete failed: ', zh: '删除失败: ' },
} satisfies Record<string, BilingualText>;

export const outputsDrawerTexts = {
  openChatFirst: { en: 'Open a chat first so Varnu can load outputs.', zh: '先打开一个聊天，Varnu 才能读取成果。' },
  loading: { en: 'Loading outputs...', zh: '正在读取成果...' },
  failed: { en: 'Outputs request failed.', zh: '成果请求失败。' },
  empty: {
    en: 'No outputs yet. Send a task or upload a file to create one.',
    zh: '还没有成果。发送任务或上传文件后会出现在这里。',
  },
  // The row's buttons read English in both locales.
  continue: { en: 'Continue', zh: 'Continue' },
  saveMemory: { en: 'Save memory', zh: 'Save memory' },
  inMemory: { en: 'In memory', zh: 'In memory' },
  download: { en: 'Download', zh: 'Download' },
  continueFrom: { en: 'Continue from this output: ', zh: '继续处理这个成果：' },
  addedToComposer: { en: 'Added to composer', zh: '已填入输入框' },
  savedToMemory: { en: 'Output saved to memory', zh: '成果已存入记忆' },
  saveFailed: { en: 'Save failed: ', zh: '保存失败: ' },
} satisfies Record<string, BilingualText>;

export const settingsDrawerTexts = {
  appearance: { en: 'Appearance', zh: '外观' },
  theme: { en: 'Theme', zh: '主题' },
  light: { en: 'Light', zh: '浅色' },
  dark: { en: 'Dark', zh: '深色' },
  language: { en: 'Language', zh: '语言' },
  english: { en: 'English', zh: 'English' },
  chinese: { en: '中文', zh: '中文' },
  backend: { en: 'Backend', zh: '后端' },
  backendHint: { en: 'Change with care — affects all data', zh: '改这里影响所有数据' },
  invalidAddress: { en: 'Enter a full http:// or https:// address', zh: '请输入完整的 http:// 或 https:// 地址' },
  signOut: { en: 'Sign out', zh: '退出登录' },
  signedOut: { en: 'Signed out', zh: '已退出' },
} satisfies Record<string, BilingualText>;

export const notificationsDrawerTexts = {
  quietDay: { en: 'Nothing here. Quiet day.', zh: '清净的一天。' },
} satisfies Record<string, BilingualText>;

export const teamActivityDrawerTexts = {
  today: { en: 'Today', zh: '今日' },
  unread: { en: 'Unread', zh: '未读' },
  pinned: { en: 'Pinned', zh: '收藏' },
  explainer: {
    en: 'Signals are how your AI team flags things across chats. Pinned items shape every reply.',
    zh: '"动态" 是 AI 跨聊天的提示。"收藏" 影响每条回复。',
  },
} satisfies Record<string, BilingualText>;

export const membersDrawerTexts = {
  pickChatFirst: { en: 'Pick a chat first', zh: '先打开一个聊天' },
  working: { en: 'Working', zh: '工作中' },
} satisfies Record<string, BilingualText>;
