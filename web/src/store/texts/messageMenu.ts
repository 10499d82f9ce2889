// Fixed texts of the message menu and of the per-agent training receipts (English / Chinese).
import type { BilingualText } from '../text';

export const messageMenuTexts = {
  reply: { en: 'Reply', zh: '引用回复' },
  forward: { en: 'Forward', zh: '转发' },
  forwardComing: { en: 'Pick a chat to forward to (coming)', zh: '选一个会话转发(待开放)' },
  copy: { en: 'Copy', zh: '复制' },
  copied: { en: 'Copied', zh: '已复制' },
  copyFailed: { en: 'Copy failed', zh: '复制失败' },
  saveToMemory: { en: 'Save to memory', zh: '记住这件事' },
  thisAi: { en: 'this AI', zh: '这个 AI' },
  plan: { en: 'Turn into a plan', zh: '整理成计划' },
  planQueued: { en: 'Turning this into a plan…', zh: '正在整理成计划…' },
  confirm: { en: 'Mark for confirm', zh: '标记需要确认' },
  confirmQueued: { en: 'Flagged for your confirmation', zh: '已标记为待确认' },
  continue: { en: 'Continue', zh: '继续聊' },
  continuing: { en: 'Continuing…', zh: '继续中…' },
  replay: { en: 'Open task replay', zh: '任务回看' },
  sourceSeparator: { en: '— Do more with this source —', zh: '— 对这条资料 —' },
  summarize: { en: 'Summarize', zh: '帮我总结' },
  compare: { en: 'Compare to others', zh: '跟其它对比' },
  extract: { en: 'Pull out the key parts', zh: '抽关键内容' },
  translate: { en: 'Translate', zh: '翻译一下' },
  critique: { en: 'Critique', zh: '点评' },
  cite: { en: 'Cite in chat', zh: '引用进对话' },
  saveSource: { en: 'Save to memory', zh: '收藏到记忆' },
  delete: { en: 'Delete', zh: '删除' },
  cancel: { en: 'Cancel', zh: '取消' },
  openChatFirst: { en: 'Open a chat first', zh: '请先打开会话' },
  needsLiveSession: { en: 'This needs a live session', zh: '这条操作需要当前会话' },
  openProjectFirst: { en: 'Open a project chat first', zh: '请先打开一个项目会话' },
  savedAsMemory: { en: 'Saved as memory', zh: '已存入记忆' },
  actionFailed: { en: 'Action failed. Please try again.', zh: '操作失败，请再试一次' },
  menuLabel: { en: 'Message actions', zh: '消息操作' },
} satisfies Record<string, BilingualText>;

export const rememberForLabel = (name: string): BilingualText => ({ en: `Remember for ${name}`, zh: `记给 ${name}` });
export const correctLabel = (name: string): BilingualText => ({ en: `Correct ${name}`, zh: `纠正 ${name}` });
export const forgetLabel = (name: string): BilingualText => ({
  en: `Make ${name} forget this`,
  zh: `让 ${name} 忘掉这个`,
});
export const sourceRequested = (action: string): BilingualText => ({
  en: `${action} requested`,
  zh: `已请求 ${action}`,
});

export type TrainingKind = 'remember' | 'correct' | 'forget';

/** The receipt title, receipt text and toast of one training action. */
export function trainingTexts(
  action: TrainingKind,
  name: string,
): {
  title: BilingualText;
  text: BilingualText;
  toast: BilingualText;
} {
  switch (action) {
    case 'remember':
      return {
        title: { en: `${name} remembered this`, zh: `${name} 已记住这条` },
        text: {
          en: `This was saved only to ${name}'s private training record.`,
          zh: `这条只写入 ${name} 的专属训练记录，不会污染群聊或其它 AI。`,
        },
        toast: { en: `Saved to ${name}'s private memory`, zh: `已写入 ${name} 的专属记忆` },
      };
    case 'correct':
      return {
        title: { en: `${name} received a correction`, zh: `${name} 已收到纠正` },
        text: {
          en: `The correction was written only to ${name}'s training record, so future replies avoid that old judgment.`,
          zh: `这条纠正只写入 ${name} 的训练记录，后续回答会避开这条旧判断。`,
        },
        toast: { en: `Correction saved for ${name}`, zh: `已纠正 ${name} 的训练记录` },
      };
    case 'forget':
      return {
        title: { en: `${name} received a forget signal`, zh: `${name} 已收到遗忘信号` },
        text: {
          en: `The forget signal was written only to ${name}'s training record, so it will not be used as basis later.`,
          zh: `这条遗忘信号只写入 ${name} 的训练记录，后续不会再把它当依据。`,
        },
        toast: { en: `${name} will forget this as basis`, zh: `${name} 后续不会再把它当依据` },
      };
  }
}
