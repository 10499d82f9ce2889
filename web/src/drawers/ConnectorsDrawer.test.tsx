import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import type { ConnectorConnectionList, ConnectorProviderList } from '../api';
import { ConnectorsDrawer } from './ConnectorsDrawer';
import { connectorBadge, connectorDisplay, connectorReadiness, connectorVerifiedText } from './connectors/readiness';
import { answer, catchToasts, deferred, renderDrawer, resetDrawerStore, testBase } from '../testing';

const providers: ConnectorProviderList = {
  providers: [
    { id: 'gmail', label: 'Google Mail', scope: 'mail', configured: true },
    { id: 'github', label: 'GitHub', scope: 'repos', configured: true },
    { id: 'jira', label: 'jira cloud', scope: 'Read Jira issues', configured: false },
  ],
};
const connections: ConnectorConnectionList = {
  connections: [
    { provider: 'gmail', providerEmail: 'qa@varnu.test', providerUserId: 'g-1' },
    { provider: 'gone', providerEmail: 'x@y' },
  ],
};

describe('connector readiness', () => {
  it.each([
    [undefined, undefined, false, { storageReady: true, tokenReady: true, runtimeReady: true, healthy: true }],
    [{ runtimeReady: false }, {}, false, { storageReady: true, tokenReady: true, runtimeReady: false, healthy: false }],
    [
      { tokenCryptoReady: false },
      {},
      false,
      { storageReady: true, tokenReady: false, runtimeReady: false, healthy: false },
    ],
    [
      {},
      { storageReady: false },
      false,
      { storageReady: false, tokenReady: true, runtimeReady: false, healthy: false },
    ],
    [{}, {}, true, { storageReady: true, tokenReady: true, runtimeReady: true, healthy: false }],
  ])('providers %j, connections %j, failed %s', (p, c, failed, expected) => {
    expect(connectorReadiness(p, c, failed)).toMatchObject(expected);
  });

  it('gives badges, display data and the verified account', () => {
    expect(connectorBadge({ configured: true }, { provider: 'x' }, false)).toBe('connected');
    expect(connectorBadge({ configured: true }, undefined, true)).toBe('ready');
    expect(connectorBadge({ configured: true }, undefined, false)).toBe('runtimeBlocked');
    expect(connectorBadge({ configured: false }, undefined, true)).toBe('notConfigured');
    expect(connectorDisplay({ id: 'slack', label: 'S' }).icon).toBe('#');
    expect(connectorDisplay({ id: 'constructor', label: 'odd', scope: 's' })).toEqual({
      icon: 'O',
      name: { en: 'odd', zh: 'odd' },
      hint: { en: 's', zh: 's' },
    });
    expect(connectorVerifiedText({ providerEmail: 'a@b', providerUserId: 'u', provider: 'p' })).toBe('a@b');
    expect(connectorVerifiedText({ providerUserId: 'u', provider: 'p' })).toBe('u');
    expect(connectorVerifiedText({ provider: 'p' })).toBe('p');
  });
});

const rows = () => screen.getAllByTestId('native-connector-provider');

describe('ConnectorsDrawer', () => {
  beforeEach(() => resetDrawerStore({ openDrawer: 'connectors' }));
  afterEach(() => vi.restoreAllMocks());

  it('shows the summary, the state box and one row per provider', async () => {
    answer('connectorProviders', providers);
    answer('connectorConnections', connections);
    renderDrawer(<ConnectorsDrawer />);
    await waitFor(() => expect(rows()).toHaveLength(3));
    expect(screen.getByTestId('native-connectors-summary').textContent).toBe('Authorized2Configured2');
    expect(screen.getByTestId('native-connectors-service-state').textContent).toContain(
      'Ready. Connected sources can be verified before AI uses them.',
    );
    expect(screen.queryByTestId('native-connectors-recovery')).toBeNull();
    expect(rows()[0]!.textContent).toContain('Gmail');
    expect(rows()[0]!.textContent).toContain('Connected');
    expect(rows()[0]!.textContent).toContain('qa@varnu.test');
    expect(rows()[1]!.textContent).toContain('Ready');
    expect(rows()[2]!.textContent).toContain('Jjira cloudNot configuredRead Jira issues');
    expect((screen.getByTestId('native-connector-jira-connect') as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByTestId('native-connector-github-connect') as HTMLButtonElement).disabled).toBe(false);
  });

  it('blocks Connect when the runtime is not ready and names the reason', async () => {
    answer('connectorProviders', { ...providers, tokenCryptoReady: false, tokenCryptoReason: 'KMS key missing' });
    answer('connectorConnections', connections);
    renderDrawer(<ConnectorsDrawer />);
    await waitFor(() => expect(rows()).toHaveLength(3));
    const state = screen.getByTestId('native-connectors-service-state');
    expect(state.textContent).toContain('Secure token storage is not ready yet.');
    expect(state.textContent).toContain('KMS key missing');
    expect(state.className).toContain('text-warn');
    expect(rows()[1]!.textContent).toContain('Runtime blocked');
    expect((screen.getByTestId('native-connector-github-connect') as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByTestId('native-connector-gmail-test') as HTMLButtonElement).disabled).toBe(false);
  });

  it('shows the recovery box after a failure and Retry reads both lists again', async () => {
    const p = answer('connectorProviders', new Error('down'));
    const c = answer('connectorConnections', { storageReady: false });
    renderDrawer(<ConnectorsDrawer />);
    await waitFor(() => expect(screen.getByTestId('native-connectors-recovery')).toBeTruthy());
    expect(screen.getByText('No external tools are configured yet.')).toBeTruthy();
    expect(screen.getByTestId('native-connectors-service-state').textContent).toContain(
      'Connector storage is resyncing. Chat and file tasks still work.',
    );
    p.mockImplementation(() => Promise.resolve(providers));
    c.mockImplementation(() => Promise.resolve(connections));
    fireEvent.click(within(screen.getByTestId('native-connectors-recovery')).getByText('Retry'));
    await waitFor(() => expect(rows()).toHaveLength(3));
    expect(screen.queryByTestId('native-connectors-recovery')).toBeNull();
  });

  it('connects through the opener with the page address and reports a refused address', async () => {
    answer('connectorProviders', providers);
    answer('connectorConnections', connections);
    const start = answer('startConnectorOAuth', { authorizeUrl: `${testBase}/authorize?state=1` });
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    const toasts = catchToasts();
    renderDrawer(<ConnectorsDrawer />);
    await waitFor(() => expect(rows()).toHaveLength(3));
    fireEvent.click(screen.getByTestId('native-connector-github-connect'));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'info', text: 'Authorization opened' }]));
    expect(start).toHaveBeenCalledWith(testBase, 'github', window.location.href);
    expect(opened).toHaveBeenCalledWith(`${testBase}/authorize?state=1`, '_blank', 'noopener,noreferrer');

    start.mockImplementation(() => Promise.resolve({ authorizeUrl: 'javascript:alert(1)' }) as never);
    fireEvent.click(screen.getByTestId('native-connector-github-connect'));
    await waitFor(() => expect(toasts).toHaveLength(2));
    expect(toasts[1]!.tone).toBe('error');
    expect(toasts[1]!.text.startsWith('Could not start authorization: ')).toBe(true);
    expect(opened).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('native-connector-github-connect').textContent).toBe('Connect');
  });

  it('tests one connection at a time and removes one', async () => {
    answer('connectorProviders', providers);
    const list = answer('connectorConnections', connections);
    const held = deferred<{ provider: string; providerUserId: string }>();
    answer('testConnector', null).mockImplementation(() => held.promise as never);
    const disconnect = answer('disconnectConnector', { disconnected: true });
    const toasts = catchToasts();
    renderDrawer(<ConnectorsDrawer />);
    await waitFor(() => expect(rows()).toHaveLength(3));
    fireEvent.click(screen.getByTestId('native-connector-gmail-test'));
    await waitFor(() => expect(screen.getByTestId('native-connector-gmail-test').textContent).toBe('Checking'));
    for (const testId of [
      'native-connector-gmail-test',
      'native-connector-gmail-disconnect',
      'native-connector-github-connect',
    ]) {
      expect((screen.getByTestId(testId) as HTMLButtonElement).disabled).toBe(true);
    }
    const readsBefore = list.mock.calls.length;
    held.resolve({ provider: 'gmail', providerUserId: 'g-1' });
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Authorization verified: g-1' }]));
    await waitFor(() => expect(list.mock.calls.length).toBeGreaterThan(readsBefore));

    fireEvent.click(screen.getByTestId('native-connector-gmail-disconnect'));
    await waitFor(() => expect(toasts[1]).toEqual({ tone: 'success', text: 'Disconnected' }));
    expect(disconnect).toHaveBeenCalledWith(testBase, 'gmail');
  });

  it('reports failed tests and removals', async () => {
    answer('connectorProviders', providers);
    answer('connectorConnections', connections);
    answer('testConnector', new Error('expired'));
    answer('disconnectConnector', new Error('nope'));
    const toasts = catchToasts();
    renderDrawer(<ConnectorsDrawer />);
    await waitFor(() => expect(rows()).toHaveLength(3));
    fireEvent.click(screen.getByTestId('native-connector-gmail-test'));
    await waitFor(() => expect(toasts).toHaveLength(1));
    fireEvent.click(screen.getByTestId('native-connector-gmail-disconnect'));
    await waitFor(() => expect(toasts).toHaveLength(2));
    expect(toasts).toEqual([
      { tone: 'error', text: 'Authorization check failed: Error: expired' },
      { tone: 'error', text: 'Disconnect failed: Error: nope' },
    ]);
  });
});
