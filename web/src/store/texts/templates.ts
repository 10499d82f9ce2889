// Texts of the templates drawer.
import type { BilingualText } from '../text';

export const templatesTexts = {
  search: { en: 'Search templates', zh: '搜索模板' },
  all: { en: 'All', zh: '全部' },
  use: { en: 'Use', zh: '使用' },
  starting: { en: 'Starting', zh: '启动中' },
  loading: { en: 'Loading templates...', zh: '正在读取模板...' },
  failed: { en: 'Templates request failed.', zh: '模板请求失败。' },
  noMatch: { en: 'No matching templates.', zh: '没有匹配模板。' },
  startFailed: { en: 'Template start failed: ', zh: '模板启动失败: ' },
} satisfies Record<string, BilingualText>;

export const templatesCountTexts = {
  minutes: (n: number): BilingualText => ({ en: `~${n} min`, zh: `约 ${n} 分钟` }),
  runs: (count: string): BilingualText => ({ en: `${count} runs`, zh: `${count} 次使用` }),
  started: (title: string): BilingualText => ({ en: `Started ${title}`, zh: `已启动「${title}」` }),
};
