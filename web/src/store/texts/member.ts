// Texts of the AI member profile page, its growth profile and its skill packages.
import type { BilingualText } from '../text';

export const memberTexts = {
  notFound: { en: 'AI not found', zh: '没找到这个 AI' },
  back: { en: 'Back', zh: 'Back' },
  title: { en: 'AI profile', zh: 'AI 详情' },
  aiMember: { en: 'AI teammate', zh: 'AI 成员' },
  currentChat: { en: 'Current chat', zh: '当前会话' },
  running: { en: 'running', zh: 'running' },
  idle: { en: 'idle', zh: 'idle' },
  recentlyLearned: { en: 'Recently learned about you', zh: '最近多懂你的事' },
  memoryTraining: { en: 'Memory & training', zh: '记忆与训练' },
  noTrainingNote: {
    en: 'No dedicated training note yet. Save useful messages or edit session memory to teach this AI how to work with you.',
    zh: '还没有专属训练笔记。可以把有用消息写入记忆，或编辑会话记忆来训练它怎么配合你。',
  },
  train: { en: 'Train', zh: '训练' },
  dossier: { en: 'Growth dossier', zh: '成长档案' },
  dossierText: {
    en: 'What this AI has learned, which memories it should prioritize, and how execution feeds growth.',
    zh: '这个 AI 学到了什么、优先看哪些记忆，以及执行结果如何回灌。',
  },
  memoryMap: { en: 'Memory map', zh: '记忆地图' },
  training: { en: 'Training', zh: '训练' },
  priority: { en: 'Priority', zh: '优先记忆' },
  skills: { en: 'Skills', zh: '技能' },
  latestNote: { en: 'Latest training note', zh: '最近训练笔记' },
  alreadyKnows: { en: 'Already knows', zh: '已经记住' },
  needsClarity: { en: 'Needs clarity', zh: '还需要确认' },
  noTraining: { en: 'No dedicated training yet', zh: '还没有专属训练' },
  noTrainingText: {
    en: 'Train this AI from chat memory so private chat, group chat, and workflow tasks inherit the same habits.',
    zh: '从聊天记忆里训练它，让私聊、群聊和流程任务都继承同一套习惯。',
  },
  priorityMemories: { en: 'Priority memories for this AI', zh: '这个 AI 优先看的记忆' },
  pinned: { en: 'Pinned', zh: '置顶' },
  noPriority: {
    en: 'No matched project memory yet. Add memory in the map or train this AI from a chat.',
    zh: '还没有匹配的项目记忆。可以在记忆地图补充，或从聊天里训练这个 AI。',
  },
  executionFeedback: { en: 'Execution feedback', zh: '执行回灌' },
  executionText: {
    en: 'Tasks, skill receipts, and outputs become part of this AI’s growth loop.',
    zh: '任务、技能回执和产物会回到这个 AI 的成长链路里。',
  },
  outputs: { en: 'Outputs', zh: '成果' },
  done: { en: 'Done', zh: '完成' },
  waiting: { en: 'Waiting', zh: '等待' },
  failed: { en: 'Failed', zh: '失败' },
  noExecution: {
    en: 'No execution feedback yet. Assign work or let this AI produce an output.',
    zh: '还没有执行回灌。交办任务，或让这个 AI 产出一次成果后，这里会自动沉淀。',
  },
  trainingCandidate: { en: 'Training candidate', zh: '养成建议' },
  candidateTrain: { en: 'Train', zh: '沉淀' },
  recentOutputs: { en: 'Recent outputs', zh: '近期产物' },
  active: { en: 'Active', zh: '活跃度' },
  state: { en: 'State', zh: '状态' },
  opening: { en: 'Opening...', zh: '打开中...' },
  adding: { en: 'Adding...', zh: '加入中...' },
  addToGroup: { en: 'Add to current group', zh: '拉进当前群' },
  openChatFirst: { en: 'Open a chat first', zh: '请先打开会话' },
  openGroupFirst: { en: 'Open a group chat first', zh: '请先打开一个群聊' },
  directFailed: { en: 'Could not open direct chat: ', zh: '打开单聊失败: ' },
  added: { en: 'Added to current group', zh: '已加入当前群' },
  addFailed: { en: 'Add failed: ', zh: '加入失败: ' },
} satisfies Record<string, BilingualText>;

export const growthTexts = {
  title: { en: 'Growth profile', zh: '养成配置' },
  text: {
    en: 'Control how this AI uses private memory, project memory, and preference tags.',
    zh: '控制这个 AI 如何使用私聊记忆、项目记忆和偏好标签。',
  },
  tuned: { en: 'Tuned', zh: '已配置' },
  ready: { en: 'Ready', zh: '可训练' },
  perspective: { en: 'Memory perspective', zh: '记忆视角' },
  tags: { en: 'Preference tags', zh: '偏好标签' },
  tagsPlaceholder: { en: 'tone, customers, risk rules', zh: '表达风格、客户、风险规则' },
  depth: { en: 'Memory depth', zh: '检索深度' },
  scope: { en: 'Memory scope', zh: '记忆范围' },
  privateScope: { en: 'Private', zh: '私聊' },
  projectScope: { en: 'Project', zh: '项目' },
  pinnedScope: { en: 'Pinned', zh: '置顶' },
  save: { en: 'Save growth profile', zh: '保存养成配置' },
  saving: { en: 'Saving growth profile...', zh: '正在保存养成配置...' },
  saved: { en: 'Growth profile saved', zh: '养成配置已保存' },
  saveFailed: { en: 'Could not save growth profile: ', zh: '保存养成配置失败: ' },
  packages: { en: 'Skill packages', zh: '技能包' },
  packagesText: {
    en: 'Native client reads the same skill contract and training memory as Web IM.',
    zh: '客户端读取和 Web IM 同一套技能契约与训练记忆。',
  },
  growth: { en: 'Growth', zh: '成长' },
  edits: { en: 'Edits', zh: '调教' },
  skills: { en: 'Skills', zh: '技能' },
  helps: { en: 'Helps', zh: '交付' },
  baseContract: {
    en: 'Skill growth contract: base persona + native SKILL.md description.',
    zh: '技能养成契约：基础人格 + 客户端 SKILL.md 能力描述。',
  },
  installed: { en: 'Installed', zh: '已安装' },
  tune: { en: 'Tune SKILL.md', zh: '调教 SKILL.md' },
  notePlaceholder: {
    en: 'Tell this AI how this skill should behave next time...',
    zh: '告诉这个 AI：下次使用这项技能时要怎么表现...',
  },
  noteHint: {
    en: 'Saving this records a skill contract edit and grows only this AI.',
    zh: '保存后会记录一次技能契约编辑，只让这个 AI 成长。',
  },
  contractSave: { en: 'Save', zh: '保存' },
  contractSaving: { en: 'Saving', zh: '保存中' },
  contractSaved: { en: 'Skill contract tuned', zh: '技能契约已调教' },
  contractFailed: { en: 'Could not tune skill contract: ', zh: '技能契约调教失败: ' },
  routeReason: {
    en: 'The user edited this AI skill contract; future owner selection includes this tuning in the description basis.',
    zh: '用户编辑了该 AI 的 SKILL.md 能力契约，后续选择负责人时会把这次调教纳入描述依据。',
  },
} satisfies Record<string, BilingualText>;

export const memberCountsText = (memories: number, tasks: number): BilingualText => ({
  en: `${memories} priority memories · ${tasks} task receipts`,
  zh: `${memories} 条优先记忆 · ${tasks} 条任务回执`,
});
export const memberChatText = (name: string): BilingualText => ({
  en: `Chat 1:1 with ${name}`,
  zh: `单独跟 ${name} 聊`,
});
export const memberTrainPrompt = (name: string): BilingualText => ({
  en: `Train ${name}: remember my preferences, boundaries, and delivery standards for future work.`,
  zh: `训练 ${name}：记住我的偏好、边界和交付标准，后续工作优先使用。`,
});
export const memberCandidateText = (title: string): BilingualText => ({
  en: `Use ${title} as a training note for future routing.`,
  zh: `把「${title}」沉淀成后续派工依据。`,
});
export const memberOpenedChatText = (name: string): BilingualText => ({
  en: `Opened chat with ${name}`,
  zh: `已打开和 ${name} 的单聊`,
});
export const growthPerspectivePlaceholder = (name: string): BilingualText => ({
  en: `${name} remembers your preferences`,
  zh: `${name} 记住你的偏好和边界`,
});
export const growthDepthText = (n: number): BilingualText => ({ en: `${n} memories`, zh: `${n} 条记忆` });
export const growthDefaultPerspective = (name: string): BilingualText => ({
  en: `${name} remembers how to work with me`,
  zh: `${name} 记住我的协作偏好`,
});
export const growthSummaryFallback = (name: string): BilingualText => ({
  en: `${name} has a growth profile.`,
  zh: `${name} 已有一份养成配置。`,
});
export const contractSummaryFallback = (name: string): BilingualText => ({
  en: `${name} has a skill contract.`,
  zh: `${name} 已有一份技能契约。`,
});
export const growthReceiptTitle = (name: string): BilingualText => ({
  en: `${name}'s growth profile was saved`,
  zh: `${name} 的养成配置已保存`,
});
export const growthReceiptText = (name: string): BilingualText => ({
  en: `${name} will use the selected memory scope, priority tags, and depth for future private chat, group work, and workflow routing.`,
  zh: `${name} 后续会按这次配置使用记忆范围、优先标签和检索深度。`,
});
export const contractReceiptTitle = (name: string): BilingualText => ({
  en: `${name}'s SKILL.md was tuned`,
  zh: `${name} 的 SKILL.md 已调教`,
});
export const contractReceiptText = (name: string, note: string): BilingualText => ({
  en: `${name}'s skill contract was tuned: ${note}. Future routing and decision basis will use this edit.`,
  zh: `${name} 的技能说明已更新：${note}。后续派工和判断依据会按这次调教重新加权。`,
});
export const growthLastSyncText = (time: string): BilingualText => ({
  en: `Last skill sync: ${time}`,
  zh: `最近技能同步：${time}`,
});
