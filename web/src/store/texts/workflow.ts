// Texts of the workflow editor drawer.
import type { BilingualText } from '../text';

export const workflowTexts = {
  aiDescription: { en: 'Handled by AI', zh: '交给 AI 执行' },
  humanDescription: { en: 'Wait for a human teammate before continuing', zh: '等待真人成员处理后继续' },
  me: { en: 'Me', zh: '我' },
  owner: { en: 'Owner', zh: '负责人' },
  humanTeammate: { en: 'human teammate', zh: '真人成员' },
  starterAiLabel: { en: 'AI first pass', zh: 'AI 初筛' },
  starterAiDescription: {
    en: 'Let AI organize goals, risks, and next steps first',
    zh: '先让 AI 整理目标、风险和下一步',
  },
  starterHumanLabel: { en: 'Human review', zh: '真人确认' },
  starterHumanDescription: { en: 'Wait for a human teammate before continuing', zh: '等待真人确认后继续推进' },
  starterEdge: { en: 'Hand off for human review', zh: '交给真人确认' },
  continueEdge: { en: 'Continue to next step', zh: '继续到下一步' },
  typeAi: { en: 'AI', zh: 'AI' },
  typeHuman: { en: 'Human', zh: '真人' },
  pickAi: { en: 'Pick AI assignee', zh: '选择 AI 处理人' },
  aiTeammate: { en: 'AI teammate', zh: 'AI 队友' },
  needsHuman: { en: 'Needs human', zh: '待真人处理' },
  addAi: { en: '+ AI node', zh: '+ AI 节点' },
  addHuman: { en: '+ Human node', zh: '+ 真人节点' },
  removeNode: { en: 'Remove node', zh: '删除节点' },
  nodeLabel: { en: 'Node name', zh: '节点名称' },
  nodeType: { en: 'Node type', zh: '节点类型' },
  notSet: { en: 'Not set', zh: '未配置' },
  pickEntryAi: { en: 'Pick an AI for the entry node', zh: '给入口节点指定 AI' },
  routingHeading: { en: 'Chat default routing', zh: '聊天默认派工' },
  routingNote: {
    en: 'After saving, the IM composer routes by this workflow. Human nodes show up in tasks, notifications, and approvals.',
    zh: '保存后，IM 输入框会按这个流程默认派工；真人节点会同步到任务、通知和待审批。',
  },
  initializing: { en: 'Initializing recommended workflow...', zh: '正在初始化推荐流程...' },
  initialized: { en: 'Workflow initialized', zh: '协作流程已初始化' },
  initFailed: { en: 'Workflow init failed: ', zh: '流程初始化失败：' },
  loading: { en: 'Loading workflow...', zh: '正在读取流程...' },
  loadFailed: { en: 'Workflow request failed.', zh: '流程请求失败。' },
  noChat: { en: 'Open a chat before editing its workflow.', zh: '先打开一个聊天，再编辑它的流程。' },
  save: { en: 'Save', zh: '保存' },
  saving: { en: 'Saving...', zh: '保存中...' },
  saved: { en: 'Workflow saved', zh: '流程已保存' },
  saveFailed: { en: 'Workflow save failed: ', zh: '流程保存失败：' },
  cancel: { en: 'Cancel', zh: '取消' },
} satisfies Record<string, BilingualText>;

export const workflowCounted = {
  aiNode: (n: number): BilingualText => ({ en: `AI node ${n}`, zh: `AI 节点 ${n}` }),
  humanNode: (n: number): BilingualText => ({ en: `Human node ${n}`, zh: `真人节点 ${n}` }),
  approvalTitle: (names: BilingualText, label: string): BilingualText => ({
    en: `Needs human: ${names.en} · ${label}`,
    zh: `待真人处理：${names.zh} · ${label}`,
  }),
  waitFor: (names: BilingualText, label: string): BilingualText => ({
    en: `Wait for ${names.en} · ${label}`,
    zh: `先等 ${names.zh} · ${label}`,
  }),
  recommendedButton: (template: string): BilingualText => ({
    en: `Use recommended workflow · ${template}`,
    zh: `使用推荐流程 · ${template}`,
  }),
  needsAi: (label: string): BilingualText => ({
    en: `"${label}" needs an AI assignee.`,
    zh: `“${label}” 还没有指定 AI。`,
  }),
  needsHumanAssignee: (label: string): BilingualText => ({
    en: `"${label}" needs a human assignee.`,
    zh: `“${label}” 还没有真人处理人。`,
  }),
};
