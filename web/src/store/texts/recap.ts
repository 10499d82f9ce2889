// Texts of the boss brief (today's recap) and team growth pages.
import type { BilingualText } from '../text';

export const recapTexts = {
  back: { en: 'Back', zh: 'Back' },
  briefTitle: { en: "Today's recap", zh: '今日简报' },
  wins: { en: 'Wins', zh: '干完的事' },
  quietDay: { en: 'Quiet day so far.', zh: '今天还没什么事。' },
  waitingOnYou: { en: 'Waiting on you', zh: '等你拍板' },
  checkApprovals: { en: 'Check Needs your nod →', zh: '看待确认列表 →' },
  learned: { en: 'Learned about you', zh: '多懂你的事' },
  comingSoon: { en: 'Coming soon — your AI team is still learning.', zh: '快了 — AI 团队还在学。' },
  outputs: { en: 'Outputs', zh: '产出' },
  outputsFixed: { en: '5 docs · 8 commits · 2 emails drafted', zh: '5 篇文档 · 8 次提交 · 2 封邮件草稿' },
  growthTitle: { en: 'AI team is growing', zh: 'AI 团队在变好' },
  stillLearning: { en: 'Still learning…', zh: '还在学…' },
} satisfies Record<string, BilingualText>;

export const recapCounts = {
  thisWeek: (n: number): BilingualText => ({ en: `This week · ${n} AI`, zh: `本周 · ${n} 位 AI` }),
};
