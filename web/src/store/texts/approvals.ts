// Texts of the approvals page.
import type { BilingualText } from '../text';

export const approvalsTexts = {
  back: { en: 'Back', zh: 'Back' },
  title: { en: 'Needs your nod', zh: '待确认' },
  empty: { en: 'Nothing waiting for you. AI is shipping the rest.', zh: '没什么需要你定的。其它 AI 都在跑。' },
  waiting: { en: 'Waiting on you', zh: '正在等你' },
  decided: { en: 'Recently decided', zh: '最近已处理' },
  ok: { en: 'OK', zh: '已同意' },
  no: { en: 'No', zh: '拒绝' },
  highRisk: { en: 'High risk', zh: '高风险' },
  medium: { en: 'Medium', zh: '中等' },
  low: { en: 'Low', zh: '低' },
  goAhead: { en: '👍 Go ahead', zh: '👍 去做' },
  notNow: { en: 'Not now', zh: '先别' },
  goingAhead: { en: 'Going ahead', zh: '去做了' },
  holdingOff: { en: 'Holding off', zh: '先不做' },
} satisfies Record<string, BilingualText>;
