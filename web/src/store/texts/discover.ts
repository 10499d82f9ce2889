// Texts of the discover dashboard.
import type { BilingualText } from '../text';

export const discoverTexts = {
  heading: { en: 'Discover', zh: '发现' },
  liveStatus: { en: 'Live status', zh: '正在干活' },
  recent: { en: 'Recent', zh: '最新汇报' },
  memory: { en: 'Memory', zh: '记忆' },
  memoryIdle: { en: 'What your AI team remembers about you', zh: 'AI 小队记住了什么' },
  outputs: { en: 'Outputs', zh: '成果' },
  outputsIdle: { en: 'Documents, plans, and deliverables', zh: '生成的文档/计划/成果' },
  approvals: { en: 'Needs your nod', zh: '待确认' },
  approvalsIdle: { en: 'Things AI is asking you to confirm', zh: 'AI 在等你拍板的事' },
  recap: { en: "Today's recap", zh: '今日简报' },
  recapIdle: { en: 'What your AI team did today', zh: 'AI 团队今天做了什么' },
  growth: { en: 'How your AI team is growing', zh: 'AI 团队在变好' },
  growthIdle: { en: 'What each AI learned about you this week', zh: '本周每个 AI 多懂你的事' },
  activity: { en: 'Team activity', zh: '团队动态' },
  activityIdle: { en: 'What your AI team is sensing today', zh: 'AI 团队今天看到了什么' },
  tasks: { en: 'Tasks in motion', zh: '正在推进的任务' },
  tasksIdle: { en: 'Open the task stream in chat', zh: '回到聊天查看任务流' },
} satisfies Record<string, BilingualText>;

export const discoverCounts = {
  active: (n: number): BilingualText => ({ en: `${n} active`, zh: `${n} 位在线` }),
  remembered: (n: number): BilingualText => ({ en: `${n} remembered items`, zh: `${n} 条已沉淀` }),
  recentOutputs: (n: number): BilingualText => ({ en: `${n} recent outputs`, zh: `${n} 个近期成果` }),
  waiting: (n: number): BilingualText => ({ en: `${n} waiting for you`, zh: `${n} 件等你确认` }),
  signalsToday: (n: number): BilingualText => ({ en: `${n} signals today`, zh: `今日 ${n} 条动态` }),
  moving: (n: number): BilingualText => ({ en: `${n} moving now`, zh: `${n} 个正在推进` }),
};
