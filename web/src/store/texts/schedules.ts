// Texts of the schedules drawer.
import type { BilingualText } from '../text';

export const schedulesTexts = {
  examplePrompt: {
    en: 'Every morning, summarize the three things I should move today.',
    zh: '每天早上帮我整理今天最该推进的三件事。',
  },
  createLabel: { en: 'Create scheduled handoff', zh: '新建定时交办' },
  promptPlaceholder: { en: 'Example: summarize sales blockers every Monday.', zh: '例如：每周一整理销售跟进卡点。' },
  cron: { en: 'Cron expression', zh: 'Cron 表达式' },
  create: { en: 'Create', zh: '创建' },
  creating: { en: 'Creating', zh: '创建中' },
  active: { en: 'Active', zh: '启用中' },
  total: { en: 'Total', zh: '全部' },
  stateHeading: { en: 'Scheduled handoff status', zh: '定时交办状态' },
  allReady: { en: 'AI will create tasks automatically when schedules fire.', zh: '到点后 AI 会自动派生任务。' },
  runnerReconnecting: {
    en: 'The automatic runner is reconnecting; run-now still works when storage is ready.',
    zh: '自动执行器正在重连；存储就绪时仍可立即执行。',
  },
  storageResyncing: { en: 'Schedule storage is resyncing.', zh: '定时存储正在同步。' },
  lastScan: { en: 'Last scan', zh: '上次扫描' },
  listFailed: {
    en: 'Scheduled handoffs are resyncing. Manual chat tasks still work.',
    zh: '定时交办正在重新同步，聊天里的手动交办不受影响。',
  },
  loading: { en: 'Loading scheduled handoffs...', zh: '正在读取定时交办...' },
  empty: { en: 'No schedules yet. Create one above.', zh: '还没有定时交办。可以先在上方创建一条。' },
  next: { en: 'next', zh: '下次' },
  latestRun: { en: 'Latest run', zh: '最近执行' },
  view: { en: 'View', zh: '查看' },
  edit: { en: 'Edit', zh: '编辑' },
  pause: { en: 'Pause', zh: '暂停' },
  resume: { en: 'Resume', zh: '恢复' },
  runNow: { en: 'Run now', zh: '现在执行' },
  delete: { en: 'Delete', zh: '删除' },
  save: { en: 'Save', zh: '保存' },
  cancel: { en: 'Cancel', zh: '取消' },
  created: { en: 'Scheduled handoff created', zh: '定时交办已创建' },
  createFailed: { en: 'Create schedule failed: ', zh: '创建定时交办失败: ' },
  paused: { en: 'Schedule paused', zh: '定时交办已暂停' },
  resumed: { en: 'Schedule resumed', zh: '定时交办已恢复' },
  updateFailed: { en: 'Update failed: ', zh: '更新失败: ' },
  queued: { en: 'Schedule run queued', zh: '已安排立即执行' },
  runFailed: { en: 'Run now failed: ', zh: '立即执行失败: ' },
  deleted: { en: 'Schedule deleted', zh: '定时交办已删除' },
  deleteFailed: { en: 'Delete failed: ', zh: '删除失败: ' },
  updated: { en: 'Schedule updated', zh: '定时交办已更新' },
  saveFailed: { en: 'Save failed: ', zh: '保存失败: ' },
} satisfies Record<string, BilingualText>;

export const schedulesCountTexts = {
  activeSubtitle: (n: number): BilingualText => ({ en: `${n} active scheduled handoffs`, zh: `${n} 条启用中` }),
};
