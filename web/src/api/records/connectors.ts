// Connectors: providers and the user's connections, handed to views as they come.

export interface ConnectorProvider {
  id?: string;
  label?: string;
  scope?: string;
  configured?: boolean;
}
export interface ConnectorProviderList {
  providers?: ConnectorProvider[];
  storageReady?: boolean;
  tokenCryptoReady?: boolean;
  tokenCryptoReason?: string;
  runtimeReady?: boolean;
}
export interface ConnectorConnection {
  provider?: string;
  providerEmail?: string;
  providerUserId?: string;
}
export interface ConnectorConnectionList {
  connections?: ConnectorConnection[];
  storageReady?: boolean;
}
