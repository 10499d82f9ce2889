// Texts of the AI team page.
import type { BilingualText } from '../text';

export const teamTexts = {
  title: { en: 'AI Team', zh: 'AI 小队' },
  targetGroup: { en: 'Target group', zh: '操作群聊' },
  introTitle: { en: 'Module market, not a contact dump', zh: '这里是模块市场，不是通讯录堆人' },
  introText: {
    en: 'Add AI to the active group, open 1:1 chats, or prefill a task mention from the native client.',
    zh: '可以在原生客户端里加 AI 入群、打开单聊，或直接预填 @ 交办。',
  },
  searchPlaceholder: { en: 'Search AI, roles, skills, teams', zh: '搜索 AI、角色、能力、团队' },
  clearSearch: { en: 'Clear search', zh: '清空搜索' },
  membersInChat: { en: 'Members in this chat', zh: '当前群成员' },
  noMatchTitle: { en: 'No AI matched', zh: '没有找到匹配的 AI' },
  noMatchText: {
    en: 'Try a role, skill, team name, or clear the search.',
    zh: '可以换一个角色、能力、团队名，或清空搜索。',
  },
  aiTeammate: { en: 'AI teammate', zh: 'AI 队友' },
  fromAnotherGroup: { en: 'From another workspace group', zh: '来自已有群聊，可复用到当前群' },
  dm: { en: 'DM', zh: '单聊' },
  task: { en: 'Task', zh: '交办' },
  remove: { en: 'Remove', zh: '移出' },
  removing: { en: 'Removing', zh: '移出中' },
  addToGroup: { en: 'Add', zh: '加群' },
  inChatBadge: { en: 'In chat', zh: '已在群里' },
  inChatButton: { en: 'In chat', zh: '已在群' },
  review: { en: 'Review', zh: '需确认' },
  removeText: {
    en: 'History stays, but new work will no longer route to this AI.',
    zh: '历史记录会保留，但后续任务不会再派给这位 AI。',
  },
  cancel: { en: 'Cancel', zh: '取消' },
  pickGroupFirst: { en: 'Pick a group first', zh: '请先选中一个群聊' },
  addFailed: { en: 'Could not add AI: ', zh: '加入 AI 失败: ' },
  directFailed: { en: 'Could not open direct chat: ', zh: '单聊打开失败: ' },
  taskFailed: { en: 'Could not prepare task routing: ', zh: '准备派工失败: ' },
  keepOne: { en: 'Keep at least 1 AI teammate', zh: '至少保留 1 位 AI' },
  removeFailed: { en: 'Could not remove AI: ', zh: '移出 AI 失败: ' },
} satisfies Record<string, BilingualText>;

export const teamSummaryText = (joined: number, addable: number, inChat: number): BilingualText => ({
  en: `${joined} joined · ${addable} addable · ${inChat} in this chat`,
  zh: `已加入 ${joined} 位 · 可添加 ${addable} 位 · 当前群 ${inChat} 位`,
});

export const teamSearchSummaryText = (matches: number, joined: number, addable: number): BilingualText => ({
  en: `${matches} matches · ${joined} joined · ${addable} addable`,
  zh: `${matches} 个匹配 · 已加入 ${joined} 位 · 可添加 ${addable} 位`,
});

export const teamRepeatedText = (repeated: number): BilingualText => ({
  en: `${repeated} repeated placements hidden from the headline`,
  zh: `已折叠 ${repeated} 个跨群重复实例`,
});

export const teamShowMoreText = (remaining: number): BilingualText => ({
  en: `Show more · ${remaining} remaining`,
  zh: `继续显示 · 还剩 ${remaining} 位`,
});

export const teamExistingAiText = (count: number): BilingualText => ({
  en: `Existing AI · ${count}`,
  zh: `已有 AI · ${count}`,
});

export const teamJoinsText = (name: string): BilingualText => ({
  en: `${name} joins this group from the existing workspace AI library.`,
  zh: `${name} 从已有团队加入当前群聊。`,
});

export const teamJoinedText = (name: string): BilingualText => ({
  en: `${name} joined this chat`,
  zh: `${name} 已加入当前会话`,
});

export const teamOpenedChatText = (name: string): BilingualText => ({
  en: `Opened chat with ${name}`,
  zh: `已打开和 ${name} 的单聊`,
});

export const teamMessageInChatText = (name: string): BilingualText => ({
  en: `Message ${name} in chat`,
  zh: `已在输入框指定 ${name}`,
});

export const teamRemoveTitleText = (name: string): BilingualText => ({
  en: `Remove ${name}?`,
  zh: `移出 ${name}？`,
});

export const teamRemovedText = (name: string): BilingualText => ({
  en: `${name} removed from this chat`,
  zh: `${name} 已移出当前会话`,
});

/** Labels of the catalogue's categories; an id not listed here is shown as itself. */
export const catalogCategories: Record<string, BilingualText> = {
  sales: { en: 'Sales', zh: '销售增长' },
  marketing: { en: 'Marketing', zh: '内容营销' },
  operations: { en: 'Operations', zh: '运营协作' },
  product: { en: 'Product', zh: '产品推进' },
  engineering: { en: 'Engineering', zh: '研发交付' },
  design: { en: 'Design', zh: '设计体验' },
  finance: { en: 'Finance', zh: '财务经营' },
  compliance: { en: 'Compliance', zh: '合规风控' },
  support: { en: 'Support', zh: '客户支持' },
};
