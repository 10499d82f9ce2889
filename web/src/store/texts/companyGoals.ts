// Texts of the company goals drawer.
import type { BilingualText } from '../text';

export const companyGoalsTexts = {
  loading: { en: 'Loading company goals...', zh: '正在读取公司目标...' },
  failed: { en: 'Company goals request failed.', zh: '公司目标请求失败。' },
  vision: { en: 'Vision', zh: '愿景' },
  mission: { en: 'Mission', zh: '使命' },
  missionPlaceholder: { en: 'What the AI team should optimize every day...', zh: 'AI 小队每天应该优化什么...' },
  values: { en: 'Values', zh: '价值观' },
  addValue: { en: '+ Add value', zh: '+ 添加价值观' },
  newValue: { en: 'New value', zh: '新的价值观' },
  priorities: { en: 'Priorities', zh: '优先级' },
  now: { en: 'Now', zh: '当前' },
  next: { en: 'Next', zh: '下一步' },
  later: { en: 'Later', zh: '之后' },
  addPriority: { en: '+ Add priority', zh: '+ 添加优先级' },
  newPriority: { en: 'New priority', zh: '新的优先级' },
  goals: { en: 'Goals', zh: '目标' },
  metric: { en: 'Metric', zh: '指标' },
  addGoal: { en: '+ Add goal', zh: '+ 添加目标' },
  newGoal: { en: 'New goal', zh: '新的目标' },
  save: { en: 'Save company goals', zh: '保存公司目标' },
  saving: { en: 'Saving', zh: '保存中' },
  saved: { en: 'Company goals saved', zh: '公司目标已保存' },
  saveFailed: { en: 'Save failed: ', zh: '保存失败: ' },
} satisfies Record<string, BilingualText>;
