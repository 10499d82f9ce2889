// Texts of the connectors drawer.
import type { BilingualText } from '../text';

export const connectorsTexts = {
  authorized: { en: 'Authorized', zh: '已授权' },
  configured: { en: 'Configured', zh: '已配置' },
  stateHeading: { en: 'Authorization status', zh: '授权服务状态' },
  healthy: {
    en: 'Ready. Connected sources can be verified before AI uses them.',
    zh: '已就绪。AI 使用资料源前可先验真授权。',
  },
  tokenNotReady: { en: 'Secure token storage is not ready yet.', zh: '安全 Token 存储暂未就绪。' },
  storageNotReady: {
    en: 'Connector storage is resyncing. Chat and file tasks still work.',
    zh: '连接器存储正在同步。聊天和文件任务不受影响。',
  },
  recovery: { en: 'Connected tools are resyncing', zh: '外部工具正在重新同步' },
  retry: { en: 'Retry', zh: '重试' },
  loading: { en: 'Loading connected tools...', zh: '正在读取外部工具...' },
  none: { en: 'No external tools are configured yet.', zh: '暂未配置外部工具。' },
  connected: { en: 'Connected', zh: '已连接' },
  ready: { en: 'Ready', zh: '可连接' },
  runtimeBlocked: { en: 'Runtime blocked', zh: '环境待配置' },
  notConfigured: { en: 'Not configured', zh: '待配置' },
  test: { en: 'Test', zh: '测试' },
  checking: { en: 'Checking', zh: '检查中' },
  remove: { en: 'Remove', zh: '断开' },
  working: { en: 'Working', zh: '处理中' },
  connect: { en: 'Connect', zh: '连接' },
  starting: { en: 'Starting', zh: '启动中' },
  authorizationOpened: { en: 'Authorization opened', zh: '授权页已打开' },
  startFailed: { en: 'Could not start authorization: ', zh: '启动授权失败: ' },
  checkFailed: { en: 'Authorization check failed: ', zh: '授权检查失败: ' },
  disconnected: { en: 'Disconnected', zh: '已断开' },
  disconnectFailed: { en: 'Disconnect failed: ', zh: '断开失败: ' },
} satisfies Record<string, BilingualText>;

export const connectorsCountTexts = {
  verified: (account: string): BilingualText => ({
    en: `Authorization verified: ${account}`,
    zh: `授权检查通过：${account}`,
  }),
};
