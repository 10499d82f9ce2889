// Outside sources the AI team may use: the service's providers and the user's connections.
// Connect opens the provider's authorization page through the desktop's opener; Test verifies a
// connection and Remove ends it. One action runs at a time across all providers.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { backendApi, connectorQueries, describeError, invalidateRoots, queryRoots } from '../api';
import type { ConnectorConnection, ConnectorProvider } from '../api';
import { openUrl } from '../native';
import { connectorsCountTexts, connectorsTexts as T, useAppStore, useTexts } from '../store';
import { NoticeBox, StatTile } from '../shared/ui';
import { useWrite } from '../shared/useWrite';
import { useWriteMarker } from '../shared/writeMarker';
import { DrawerShell } from './DrawerShell';
import {
  connectorBadge,
  connectorDisplay,
  connectorReadiness,
  connectorVerifiedText,
  type ConnectorBadge,
} from './connectors/readiness';

const badgeLook: Record<ConnectorBadge, { text: typeof T.connected; className: string }> = {
  connected: { text: T.connected, className: 'bg-brand/10 text-brand' },
  ready: { text: T.ready, className: 'bg-surface-soft text-ink-mute' },
  runtimeBlocked: { text: T.runtimeBlocked, className: 'bg-warn/10 text-warn' },
  notConfigured: { text: T.notConfigured, className: 'bg-warn/10 text-warn' },
};

const noProviders: ConnectorProvider[] = [];
const noConnections: ConnectorConnection[] = [];
const buttonClass =
  'rounded-lg border border-line px-3 py-1 text-xs font-semibold disabled:cursor-not-allowed disabled:opacity-50';

export function ConnectorsDrawer() {
  const t = useTexts();
  const queryClient = useQueryClient();
  const open = useAppStore((s) => s.openDrawer === 'connectors');
  const backendUrl = useAppStore((s) => s.backendUrl);

  const providers = useQuery({ ...connectorQueries.providers(backendUrl), enabled: open });
  const connections = useQuery({ ...connectorQueries.connections(backendUrl), enabled: open });

  const anyFailed = providers.isError || connections.isError;
  const readiness = connectorReadiness(providers.data, connections.data, anyFailed);
  const providerList = providers.data?.providers ?? noProviders;
  const connectionList = connections.data?.connections ?? noConnections;

  const refresh = () =>
    invalidateRoots(queryClient, queryRoots.nativeConnectorsProviders, queryRoots.nativeConnectorsConnections);

  // One busy marker: the provider during a start or a removal, "test:" and the provider during a test. One
  // action at a time across all providers.
  const action = useWriteMarker<string>();
  const busy = action.marker ?? '';

  // The lists are not refreshed after a start: the connection arrives once the user has authorised.
  const connect = useWrite({
    marker: { on: action, of: (id: string) => id, exclusive: true },
    send: async (id: string) => {
      const started = await backendApi.startConnectorOAuth(backendUrl, id, window.location.href);
      await openUrl(started.authorizeUrl ?? '');
    },
    success: () => t(T.authorizationOpened),
    info: true,
    failure: (error) => t(T.startFailed) + describeError(error),
  });
  const test = useWrite({
    marker: { on: action, of: (id: string) => `test:${id}`, exclusive: true },
    send: (id: string) => backendApi.testConnector(backendUrl, id),
    success: (verified) => t(connectorsCountTexts.verified(connectorVerifiedText(verified))),
    toastFirst: true,
    refresh: () => refresh(),
    failure: (error) => t(T.checkFailed) + describeError(error),
  });
  const remove = useWrite({
    marker: { on: action, of: (id: string) => id, exclusive: true },
    send: (id: string) => backendApi.disconnectConnector(backendUrl, id),
    success: () => t(T.disconnected),
    toastFirst: true,
    refresh: () => refresh(),
    failure: (error) => t(T.disconnectFailed) + describeError(error),
  });

  const onConnect = (provider: ConnectorProvider) => {
    if (provider.configured === true && readiness.runtimeReady) void connect.run(provider.id ?? '');
  };
  const onTest = (id: string) => void test.run(id);
  const onRemove = (id: string) => void remove.run(id);

  let stateLine = T.healthy;
  if (!readiness.storageReady) stateLine = T.storageNotReady;
  else if (!readiness.healthy) stateLine = T.tokenNotReady;
  const tokenReason = !readiness.tokenReady ? providers.data?.tokenCryptoReason : undefined;

  let list;
  if (providers.isLoading || connections.isLoading) list = <NoticeBox text={t(T.loading)} />;
  else if (providerList.length === 0) list = <NoticeBox text={t(T.none)} />;
  else
    list = (
      <ul className="space-y-2">
        {providerList.map((provider, index) => {
          const id = provider.id ?? '';
          const display = connectorDisplay(provider);
          const connection = connectionList.find((c) => c.provider === id);
          const badge = badgeLook[connectorBadge(provider, connection, readiness.runtimeReady)];
          return (
            <li
              key={id || index}
              data-testid="native-connector-provider"
              className="flex gap-3 rounded-xl border border-line bg-surface p-3"
            >
              <span
                aria-hidden="true"
                className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-surface-soft text-base font-bold text-ink"
              >
                {display.icon}
              </span>
              <div className="min-w-0 flex-1 space-y-1">
                <div className="flex flex-wrap items-center gap-2">
                  <span className="text-sm font-semibold text-ink">{t(display.name)}</span>
                  <span className={`rounded-full px-2 py-0.5 text-[10px] font-semibold ${badge.className}`}>
                    {t(badge.text)}
                  </span>
                </div>
                <p className="text-xs text-ink-mute">{t(display.hint)}</p>
                {connection?.providerEmail ? <p className="text-xs text-ink-soft">{connection.providerEmail}</p> : null}
                <div className="flex gap-2 pt-1">
                  {connection ? (
                    <>
                      <button
                        type="button"
                        data-testid={`native-connector-${id}-test`}
                        disabled={busy !== ''}
                        onClick={() => onTest(id)}
                        className={`${buttonClass} text-ink`}
                      >
                        {t(busy === `test:${id}` ? T.checking : T.test)}
                      </button>
                      <button
                        type="button"
                        data-testid={`native-connector-${id}-disconnect`}
                        disabled={busy !== ''}
                        onClick={() => onRemove(id)}
                        className={`${buttonClass} text-danger`}
                      >
                        {t(busy === id ? T.working : T.remove)}
                      </button>
                    </>
                  ) : (
                    <button
                      type="button"
                      data-testid={`native-connector-${id}-connect`}
                      disabled={provider.configured !== true || !readiness.runtimeReady || busy !== ''}
                      onClick={() => onConnect(provider)}
                      className={`${buttonClass} text-brand`}
                    >
                      {t(busy === id ? T.starting : T.connect)}
                    </button>
                  )}
                </div>
              </div>
            </li>
          );
        })}
      </ul>
    );

  return (
    <DrawerShell drawerKey="connectors">
      <div data-testid="native-connectors-drawer" className="space-y-4">
        <div data-testid="native-connectors-summary" className="grid grid-cols-2 gap-2">
          <StatTile label={t(T.authorized)} value={connectionList.length} tone="brand" />
          <StatTile label={t(T.configured)} value={readiness.configuredCount} />
        </div>
        <div
          data-testid="native-connectors-service-state"
          className={`rounded-xl border p-3 text-xs ${
            readiness.healthy ? 'border-brand/30 bg-brand/10 text-brand' : 'border-warn/30 bg-warn/10 text-warn'
          }`}
        >
          <div className="font-semibold">{t(T.stateHeading)}</div>
          <div>{t(stateLine)}</div>
          {tokenReason ? <div>{tokenReason}</div> : null}
        </div>
        {anyFailed ? (
          <div
            data-testid="native-connectors-recovery"
            className="flex items-center justify-between gap-3 rounded-xl border border-warn/30 bg-warn/10 p-3 text-xs text-warn"
          >
            <span>{t(T.recovery)}</span>
            <button type="button" onClick={() => void refresh()} className={`${buttonClass} bg-surface text-ink`}>
              {t(T.retry)}
            </button>
          </div>
        ) : null}
        {list}
      </div>
    </DrawerShell>
  );
}
