// Fixed texts of the chat list, the thread and the inline cards (English / Chinese).
import { textFor, type BilingualText } from '../text';

export const chatListTexts = {
  landmark: { en: 'Chat list', zh: '会话列表' },
  searchLabel: { en: 'Search chats', zh: '搜索会话' },
  searchPlaceholder: { en: 'Search', zh: '搜索' },
  clearSearch: { en: 'Clear search', zh: '清空搜索' },
  loading: { en: 'Loading chats…', zh: '正在加载会话…' },
  failed: { en: 'Could not load chats. Check API auth.', zh: '会话加载失败，请检查 API 登录态' },
  empty: { en: 'No chats yet. Send a first message to create one.', zh: '暂无会话，发送第一条消息会自动创建' },
  noMatch: { en: 'No matching chats', zh: '没有匹配的会话' },
  directKind: { en: 'Direct · private memory', zh: '单聊 · 私域记忆' },
  groupKind: { en: 'Group · task collaboration', zh: '群聊 · 任务协同' },
  directKeywords: { en: 'direct private memory', zh: '单聊 私域记忆' },
  groupKeywords: { en: 'group task collaboration', zh: '群聊 任务协同' },
  directChat: { en: 'Direct chat', zh: '单聊' },
  groupChat: { en: 'Group chat', zh: '群聊' },
  currentChat: { en: 'Current chat', zh: '当前会话' },
  footer: { en: 'Native client · Varnu workspace API', zh: '原生客户端 · Varnu workspace API' },
} satisfies Record<string, BilingualText>;

/** "<n> unread" / "<n> 条未读". */
export function unreadText(count: number): BilingualText {
  return { en: `${count} unread`, zh: `${count} 条未读` };
}

export function unreadLabel(count: number, locale: string): string {
  return textFor(unreadText(count), locale);
}

/** Row names of chats without one; English in both locales. */
export const chatDefaultNames = { direct: 'Direct chat', group: 'Team chat' } as const;

export const chatThreadTexts = {
  openChats: { en: 'Open chats', zh: '打开会话列表' },
  defaultTitle: { en: 'Varnu workspace', zh: 'Varnu 工作群' },
  infoTooltip: { en: 'Open chat info', zh: '打开会话信息' },
  infoUnavailableName: {
    en: 'Chat info unavailable until a session is selected',
    zh: '选择会话后可查看会话信息',
  },
  infoUnavailable: { en: 'Chat info unavailable', zh: '会话信息暂不可用' },
  chatInfo: { en: 'Chat info', zh: '会话信息' },
  teamConnected: { en: 'AI team connected', zh: 'AI 团队已连接' },
  logName: { en: 'Chat messages', zh: '聊天消息' },
  loading: { en: 'Loading workspace chat…', zh: '正在加载工作群…' },
  failed: {
    en: 'Could not load this chat. Check API login and network.',
    zh: '会话加载失败，请检查 API 登录态和网络。',
  },
  emptyHeading: { en: 'Drop anything to start', zh: '把任何东西扔进来' },
  emptyBody: {
    en: 'Files, links, screenshots, voice — or just type. Your AI team picks it up, hands off, ships.',
    zh: '文件、链接、截图、语音 —— 也可以直接打字。AI 团队会接住、协同、交付。',
  },
  you: { en: 'You', zh: '你' },
  streaming: { en: 'Streaming', zh: '流式生成中' },
} satisfies Record<string, BilingualText>;

export function openInfoText(title: string): BilingualText {
  return { en: `Open chat info for ${title}`, zh: `打开 ${title} 会话信息` };
}

export function workingText(agent: string): BilingualText {
  return { en: `${agent} · working`, zh: `${agent} · 正在干活` };
}

export function teammatesText(count: number): BilingualText {
  return {
    en: count === 1 ? `${count} AI teammate in this chat` : `${count} AI teammates in this chat`,
    zh: `本会话 ${count} 位 AI 成员`,
  };
}

export function openInfoLabel(title: string, locale: string): string {
  return textFor(openInfoText(title), locale);
}

export function workingLabel(agent: string, locale: string): string {
  return textFor(workingText(agent), locale);
}

export function teammatesLabel(count: number, locale: string): string {
  return textFor(teammatesText(count), locale);
}

export const cardTexts = {
  task: { en: 'Task', zh: '任务' },
  taskSynced: { en: 'Task synced', zh: '任务已同步' },
  audit: { en: 'Audit', zh: '审计' },
  approval: { en: 'Approval', zh: '人工确认' },
  approvalRequired: { en: 'Approval required', zh: '需要人工确认' },
  approve: { en: 'Approve', zh: '同意' },
  reject: { en: 'Reject', zh: '拒绝' },
  approved: { en: 'Approved', zh: '已同意' },
  rejected: { en: 'Rejected', zh: '已拒绝' },
  output: { en: 'Output', zh: '成果' },
  artifact: { en: 'Artifact', zh: '附件成果' },
  reviewRequired: { en: 'Human review required before delivery', zh: '交付前需要人工复核' },
  open: { en: 'Open', zh: '打开' },
  openFailed: { en: 'Open failed: ', zh: '打开失败: ' },
  artifacts: { en: 'Artifacts', zh: '成果' },
  source: { en: 'Source', zh: '资料' },
  summarize: { en: 'Summarize', zh: '总结' },
  save: { en: 'Save', zh: '收藏' },
  savedToMemory: { en: 'Saved to memory', zh: '已存入记忆' },
  sourceTaskQueued: { en: 'Source task queued', zh: '资料任务已创建' },
  handoff: { en: 'Handoff', zh: '接力' },
  nextAi: { en: 'Next AI', zh: '下一个 AI' },
  plan: { en: 'Plan', zh: '计划' },
  qaPassed: { en: 'QA passed', zh: '质检通过' },
  qaBlocked: { en: 'QA blocked', zh: '质检阻断' },
  review: { en: 'Review', zh: '待复核' },
} satisfies Record<string, BilingualText>;
