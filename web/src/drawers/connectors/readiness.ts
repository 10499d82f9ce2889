// What the connectors drawer derives from its answers (providers and connections), and the display data of the
// providers.
import type { BilingualText } from '../../store';
import type { ConnectorConnection, ConnectorConnectionList, ConnectorProvider, ConnectorProviderList } from '../../api';

export interface ConnectorDisplay {
  icon: string;
  name: BilingualText;
  hint: BilingualText;
}

export const connectorCatalog: Record<string, ConnectorDisplay> = {
  gmail: {
    icon: '@',
    name: { en: 'Gmail', zh: 'Gmail' },
    hint: {
      en: 'Read mail context, organize follow-ups, and draft replies.',
      zh: '读取邮件上下文、整理跟进并草拟回复。',
    },
  },
  notion: {
    icon: 'N',
    name: { en: 'Notion', zh: 'Notion' },
    hint: { en: 'Use project pages, docs, and knowledge bases.', zh: '使用项目页、文档和知识库。' },
  },
  slack: {
    icon: '#',
    name: { en: 'Slack', zh: 'Slack' },
    hint: { en: 'Bring team messages into the task flow.', zh: '把团队消息接进任务流。' },
  },
  github: {
    icon: 'G',
    name: { en: 'GitHub', zh: 'GitHub' },
    hint: { en: 'Inspect repositories, issues, and pull requests.', zh: '查看仓库、Issue 和 PR 上下文。' },
  },
  linear: {
    icon: 'L',
    name: { en: 'Linear', zh: 'Linear' },
    hint: { en: 'Read issues, delivery status, and roadmap rhythm.', zh: '读取需求、任务状态和交付节奏。' },
  },
};

export function connectorDisplay(provider: ConnectorProvider): ConnectorDisplay {
  // Own keys only: an id such as "constructor" is not a known provider.
  if (provider.id && Object.hasOwn(connectorCatalog, provider.id)) return connectorCatalog[provider.id]!;
  const label = provider.label ?? '';
  const scope = provider.scope ?? '';
  return {
    icon: (Array.from(label)[0] ?? '').toUpperCase(),
    name: { en: label, zh: label },
    hint: { en: scope, zh: scope },
  };
}

export interface Readiness {
  storageReady: boolean;
  tokenReady: boolean;
  runtimeReady: boolean;
  configuredCount: number;
  healthy: boolean;
}

/** A readiness flag counts as false only when it is false; a missing answer counts as ready. */
export function connectorReadiness(
  providers: ConnectorProviderList | undefined,
  connections: ConnectorConnectionList | undefined,
  anyFailed: boolean,
): Readiness {
  const storageReady = providers?.storageReady !== false && connections?.storageReady !== false;
  const tokenReady = providers?.tokenCryptoReady !== false;
  const runtimeReady = providers?.runtimeReady !== false && storageReady && tokenReady;
  const configuredCount = (providers?.providers ?? []).filter((p) => p.configured === true).length;
  return { storageReady, tokenReady, runtimeReady, configuredCount, healthy: !anyFailed && runtimeReady };
}

export type ConnectorBadge = 'connected' | 'ready' | 'runtimeBlocked' | 'notConfigured';

export function connectorBadge(
  provider: ConnectorProvider,
  connection: ConnectorConnection | undefined,
  runtimeReady: boolean,
): ConnectorBadge {
  if (connection) return 'connected';
  if (provider.configured !== true) return 'notConfigured';
  return runtimeReady ? 'ready' : 'runtimeBlocked';
}

/** The account a test verified: its e-mail, else its user id, else the provider. */
export function connectorVerifiedText(answer: { providerEmail?: string; providerUserId?: string; provider?: string }) {
  return answer.providerEmail || answer.providerUserId || answer.provider || '';
}
