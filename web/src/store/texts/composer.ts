// Fixed texts of the composer, its suggestion bar, workpacks, voice button and browser-QA panel.
import type { BilingualText } from '../text';

export const composerTexts = {
  composerLabel: { en: 'Message composer', zh: '消息发送区' },
  inputLabel: { en: 'Chat input', zh: '聊天输入框' },
  placeholderMobile: { en: 'Say something, or hand attachments to AI…', zh: '说一句话,或把附件交给 AI…' },
  placeholderDesktop: {
    en: 'Say something, or ⌘+Enter to hand off what you dropped…',
    zh: '说一句话,或直接 ⌘+Enter 把已扔的东西交给 AI…',
  },
  send: { en: 'Send', zh: '发送' },
  sending: { en: 'Sending', zh: '发送中' },
  handingOff: { en: 'Handing off to your AI team', zh: '正在交给 AI 团队' },
  handedOff: { en: 'Handed off to your AI team', zh: '已交给 AI 团队' },
  sendFailed: { en: 'Send failed: ', zh: '发送失败:' },
  dropOnly: { en: 'Handle what I just dropped.', zh: '请处理我刚扔的东西' },
  clearedOtherChat: { en: 'Cleared attachments from the previous chat', zh: '已清空上一会话的附件暂存' },
  mentionHeader: { en: 'Mention an AI', zh: '@ 指定 AI' },
  available: { en: 'Available', zh: '可接任务' },
  clearRoutePrefix: { en: 'Clear ', zh: '取消指定 ' },
  clearRoute: { en: 'Clear route', zh: '清除路由' },
  aiCan: { en: 'AI can:', zh: 'AI 能:' },
  useSuggestion: { en: 'Use suggestion: ', zh: '使用建议:' },
  // Workpacks
  workpack: { en: 'Workpack', zh: '工作包' },
  workpackHeader: { en: 'Workpack', zh: '选择意图' },
  chooseWorkpack: { en: 'Choose workpack', zh: '选择工作包' },
  clearWorkpackPrefix: { en: 'Clear ', zh: '取消' },
  // Voice
  voice: { en: 'Voice', zh: '语音' },
  voiceInput: { en: 'Voice input', zh: '语音输入' },
  recording: { en: 'Recording', zh: '录音中' },
  stopVoice: { en: 'Stop voice input', zh: '停止语音输入' },
  voiceUnsupported: {
    en: 'This system WebView does not support voice transcription. Use dictation or type text.',
    zh: '当前系统 WebView 不支持语音转写，请先用系统听写或输入文本。',
  },
  voiceBlocked: {
    en: 'Microphone permission is blocked. Allow it in macOS Settings and try again.',
    zh: '麦克风权限没有打开，请在系统设置里允许后再试。',
  },
  voiceNoSpeech: { en: 'No speech was detected. Try again.', zh: '没有听到声音，可以再说一次。' },
  voiceNoMic: { en: 'No microphone was found.', zh: '没有找到可用麦克风。' },
  voiceNetwork: { en: 'Voice recognition service is temporarily unavailable.', zh: '语音识别服务暂时不可用。' },
  voiceFailed: { en: 'Voice input failed. Please try again.', zh: '语音输入没有成功，请再试一次。' },
  // Browser QA panel
  browser: { en: 'Browser', zh: '浏览器' },
  browserTask: { en: 'Browser task', zh: '浏览器任务' },
  browserSubtitle: {
    en: 'Run a visible check, or ask AI to collect in the background.',
    zh: '可见检查，或交给 AI 后台采集。',
  },
  close: { en: 'Close', zh: '关闭' },
  urlPlaceholder: { en: 'URL, defaults to current client page', zh: '输入网址，默认当前客户端页面' },
  instructionPlaceholder: { en: 'What to verify or collect', zh: '要检查或收集什么' },
  openVisible: { en: 'Open visible browser', zh: '打开可见浏览器并交办' },
  aiCollect: { en: 'Ask AI to collect', zh: '交给 AI 浏览器采集' },
  writeBackTitle: { en: 'Write back result', zh: '写回执行结果' },
  summaryPlaceholder: { en: 'Finding, page summary, or next step', zh: '检查结论 / 页面摘要 / 下一步' },
  sourcesPlaceholder: { en: 'Source URLs, comma or newline separated', zh: '来源链接，可逗号或换行分隔' },
  screenshotsPlaceholder: { en: 'Screenshot URLs, optional', zh: '截图链接，可选' },
  failurePlaceholder: { en: 'Failure reason, optional', zh: '失败原因，可选' },
  hintFailed: {
    en: 'This will be written as a failed run and kept in task replay.',
    zh: '当前将按失败结果回灌，任务回看会保留原因与重试线索。',
  },
  hintSuccess: {
    en: 'Screenshots and sources sync to chat, task replay, and outputs.',
    zh: '截图和来源会同步到消息流、任务回看和成果库。',
  },
  writeBack: { en: 'Write result back', zh: '写回检查结果' },
  writingBack: { en: 'Writing...', zh: '写回中...' },
  writeFailure: { en: 'Write failure', zh: '写回失败原因' },
  defaultInstruction: { en: 'Verify page access, key actions, and outcome', zh: '检查当前页面访问、关键动作和结果' },
  pageLine: { en: '\nPage: ', zh: '\n页面：' },
  modeLine: { en: '\nMode: ', zh: '\n模式：' },
  modeHeaded: { en: 'visible browser', zh: '可见浏览器' },
  modeCollect: { en: 'AI collection', zh: 'AI 后台采集' },
  queuedHeaded: { en: 'Visible browser task queued', zh: '已打开浏览器并交办' },
  queuedCollect: { en: 'AI browser collection queued', zh: '已交给 AI 浏览器采集' },
  needFinding: { en: 'Add a finding or failure reason first', zh: '先写一句检查结论或失败原因' },
  writeBackFailed: { en: 'Could not write browser result back', zh: '写回失败，请稍后再试' },
  writtenBack: { en: 'Browser result written back', zh: '浏览器结果已写回 IM' },
  receiptResult: { en: 'Browser QA result receipt', zh: '浏览器检查结果回灌' },
  receiptFailure: { en: 'Browser QA failure receipt', zh: '浏览器检查失败回灌' },
} satisfies Record<string, BilingualText>;

/** The attachment hint: lead-in, count and tail. */
export function attachmentHint(count: number, mobile: boolean): BilingualText {
  const enLead = mobile ? 'Tap Send to hand off ' : '⌘+Enter to hand off ';
  const zhLead = mobile ? '点发送,把 ' : '按 ⌘+Enter 把 ';
  return { en: `${enLead}${count} item${count === 1 ? '' : 's'}`, zh: `${zhLead}${count} 个物件交给 AI` };
}

export interface SuggestionChip {
  id: string;
  label: BilingualText;
  prompt: BilingualText;
}

export const suggestionChips: readonly SuggestionChip[] = [
  {
    id: 'plan',
    label: { en: 'Plan it', zh: '出个计划' },
    prompt: { en: 'Help me plan this out step by step.', zh: '帮我把这件事分步骤计划一下。' },
  },
  {
    id: 'goals',
    label: { en: 'Set goals', zh: '设定目标' },
    prompt: { en: 'What goals should I set?', zh: '我应该设什么目标?' },
  },
  {
    id: 'prd',
    label: { en: 'Write PRD', zh: '写 PRD' },
    prompt: { en: 'Write a PRD draft for this.', zh: '帮我起草一份 PRD。' },
  },
  {
    id: 'seo',
    label: { en: 'SEO check', zh: 'SEO 检查' },
    prompt: { en: 'Do an SEO check on this content.', zh: 'SEO 检查一下。' },
  },
  {
    id: 'cost',
    label: { en: 'Cost model', zh: '算成本' },
    prompt: { en: 'Build a cost model for this.', zh: '帮我算一下成本。' },
  },
  {
    id: 'code',
    label: { en: 'Write code', zh: '写代码' },
    prompt: { en: 'Write the code for this.', zh: '帮我把这段实现一下。' },
  },
  {
    id: 'browse',
    label: { en: 'Browse', zh: '浏览网页' },
    prompt: { en: 'Browse the web and summarize.', zh: '上网查查总结一下。' },
  },
  {
    id: 'email',
    label: { en: 'Draft email', zh: '写邮件' },
    prompt: { en: 'Draft an email about this.', zh: '帮我写封邮件。' },
  },
];

export interface WorkpackKind {
  kind: string;
  icon: string;
  en: string;
  zh: string;
  hintEn: string;
  hintZh: string;
}

export const workpackKinds: readonly WorkpackKind[] = [
  { kind: 'web', icon: '🌐', en: 'Web search', zh: '网页搜索', hintEn: 'Browse and extract', hintZh: '浏览并提取资料' },
  {
    kind: 'browser_qa',
    icon: '🖱',
    en: 'Browser QA',
    zh: '浏览器 QA',
    hintEn: 'Verify web flows',
    hintZh: '验证网页流程',
  },
  { kind: 'code', icon: '💻', en: 'Code task', zh: '代码任务', hintEn: 'Plan and patch', hintZh: '规划并改代码' },
  {
    kind: 'doc',
    icon: '📄',
    en: 'Doc or draft',
    zh: '文档/草稿',
    hintEn: 'Write deliverables',
    hintZh: '生成交付文档',
  },
  { kind: 'media', icon: '🎬', en: 'Media', zh: '音视频', hintEn: 'Transcribe and extract', hintZh: '转写并提炼' },
  {
    kind: 'external',
    icon: '🔗',
    en: 'External',
    zh: '外部资料',
    hintEn: 'Use connected sources',
    hintZh: '使用连接器资料',
  },
  { kind: 'estimate', icon: '⏱', en: 'Estimate', zh: '预算估算', hintEn: 'Size and forecast', hintZh: '预估工作量' },
  {
    kind: 'human_confirm',
    icon: '✓',
    en: 'Confirm',
    zh: '人工确认',
    hintEn: 'Pause for approval',
    hintZh: '等待人工确认',
  },
  {
    kind: 'workflow_node',
    icon: '+',
    en: 'Workflow',
    zh: '工作流节点',
    hintEn: 'Add pipeline step',
    hintZh: '新增流程节点',
  },
];
