// Texts of the shell chrome, navigation and reminders banner.
import type { BilingualText } from '../text';

export const shellTexts = {
  skipLink: { en: 'Skip to workspace', zh: '跳到当前工作区' },
  mainLabel: { en: 'Current workspace', zh: '当前工作区' },
  recentActivity: { en: 'Recent activity', zh: '最近活动' },
  toggleTheme: { en: 'Toggle theme', zh: '切换主题' },
  switchLocale: { en: 'Switch to Chinese', zh: '切换到英文' },
  switchLocaleTip: { en: '切换中文', zh: 'Switch to English' },
  inFlightTasks: { en: 'In-flight tasks', zh: '正在运行的任务' },
  inFlight: { en: 'In flight', zh: '正在跑' },
  taskDetails: { en: 'Task details', zh: '任务详情' },
  closeTaskDetails: { en: 'Close task details', zh: '关闭任务详情' },
  started: { en: 'Started ', zh: '创建于 ' },
  inspectTaskAudit: { en: 'Inspect task audit', zh: '查看任务审计' },
  activity: { en: 'Activity', zh: '最近活动' },
  hideRecentActivity: { en: 'Hide recent activity', zh: '隐藏最近活动' },
  noActivity: {
    en: 'No AI replies yet. Drop something and replies will appear here.',
    zh: '还没有 AI 回复。扔点东西进来,AI 答复会显示在这里。',
  },
  outputs: { en: 'Outputs', zh: '成果' },
  replies: { en: 'Replies', zh: 'AI 回复' },
  typing: { en: 'typing', zh: '打字中' },
  openFullConversation: { en: 'Open full conversation in web →', zh: '在 web 中打开完整对话 →' },
  openFullConversationName: { en: 'Open full conversation in web', zh: '在 Web 中打开完整对话' },
  primaryNavigation: { en: 'Primary workspace navigation', zh: '主工作区导航' },
  view: { en: 'View', zh: '看看' },
} satisfies Record<string, BilingualText>;

/** The main pages' names, in the tab bar and the rail. */
export const primaryTabTexts = {
  chats: { en: 'Chats', zh: '聊天' },
  team: { en: 'Team', zh: '小队' },
  discover: { en: 'Discover', zh: '发现' },
  me: { en: 'Me', zh: '我的' },
} satisfies Record<string, BilingualText>;

/** The line a pending tab's placeholder shows while its page loads. */
export const pendingTabTexts = {
  team: { en: 'AI Team', zh: 'AI 小队' },
  discover: { en: 'Discover', zh: '发现' },
  me: { en: 'Me', zh: '我的' },
} satisfies Record<string, BilingualText>;

export function openOutputText(title: string): BilingualText {
  return { en: `Open output ${title}`, zh: `打开成果 ${title}` };
}

export function outputWithoutLinkText(title: string): BilingualText {
  return { en: `Output ${title} has no download link`, zh: `成果 ${title} 暂无下载链接` };
}

export function unreadBadgeText(count: number): BilingualText {
  return { en: `${count} unread`, zh: `${count} 条未读` };
}

export function moreRemindersText(more: number): BilingualText {
  return { en: `+${more} more`, zh: `+${more}` };
}

export function newActivitiesText(count: number): BilingualText {
  return { en: `${count} new activities`, zh: `${count} 条新活动` };
}

/** The backend status pill: its name and its short text, English in both locales; latency in ms. */
export function backendStatusNameText(online: boolean, latencyMs: number | undefined): BilingualText {
  const text = online ? `Backend online, ${latencyMs ?? 'unknown'} milliseconds` : 'Backend offline';
  return { en: text, zh: text };
}

export function backendStatusText(online: boolean, latencyMs: number | undefined): BilingualText {
  const text = online ? `Online · ${latencyMs ?? '—'}ms` : 'Offline';
  return { en: text, zh: text };
}

export const themeTooltip = 'Toggle theme · 切换主题';
export const productTagline = '· Drop anything';
