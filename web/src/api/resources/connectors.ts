// Connectors: providers, the user's connections, OAuth start, test and disconnect.
import { enc, get, post, del } from './request';
import type { ConnectorConnectionList, ConnectorProviderList } from '../records/connectors';
import type { Loose } from '../records/loose';

export const connectorsApi = {
  connectorProviders(base: string): Promise<ConnectorProviderList> {
    return get<ConnectorProviderList>(base, '/connectors/providers');
  },
  connectorConnections(base: string): Promise<ConnectorConnectionList> {
    return get<ConnectorConnectionList>(base, '/connectors/my-connections');
  },
  startConnectorOAuth(base: string, provider: string, returnUrl: string): Promise<{ authorizeUrl?: string } & Loose> {
    return post(base, '/connectors/oauth/start', { provider, returnUrl });
  },
  testConnector(
    base: string,
    provider: string,
  ): Promise<{ provider?: string; providerEmail?: string; providerUserId?: string }> {
    return post(base, `/connectors/${enc(provider)}/test`, {});
  },
  disconnectConnector(base: string, provider: string): Promise<unknown> {
    return del(base, `/connectors/${enc(provider)}`);
  },
};
