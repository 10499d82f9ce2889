import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useEffect } from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient } from '@tanstack/react-query';
import { createMemoryRouter, Link, useParams } from 'react-router-dom';
import { FetchDouble, type Answer } from '../api/test-support/fetchDouble';
import { backendApi } from '../api/backendApi';
import { apiRequest, resetSilentReloginThrottle, storeAuthTokens } from '../api/core';
import { useAppStore } from '../store/appStore';
import { useSignOut } from '../shared/signOut';
import { AppRoot } from './AppRoot';

const remote = 'https://api.example.test';
const local = 'http://127.0.0.1:8080';
const pristine = useAppStore.getState();

let probeMounts = 0;

function Probe() {
  const { page } = useParams();
  const signOut = useSignOut();
  useEffect(() => {
    probeMounts += 1;
  }, []);
  return (
    <div data-testid="app">
      {page}
      <Link to="/other">other</Link>
      <button type="button" data-testid="probe-sign-out" onClick={() => void signOut.run()}>
        sign out
      </button>
    </div>
  );
}

/** The application's sign-out, as the Me page and the settings drawer make it. */
const signOutFromView = async () => fireEvent.click(screen.getByTestId('probe-sign-out'));

function renderRoot(client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  const router = createMemoryRouter([{ path: '/:page', element: <Probe /> }], { initialEntries: ['/start'] });
  render(<AppRoot router={router} client={client} />);
  return { client, router };
}

const ok = (data: unknown) => ({ json: { success: true, data } });

let api: FetchDouble;
beforeEach(() => {
  api = new FetchDouble().install();
});
afterEach(() => {
  resetSilentReloginThrottle();
  useAppStore.setState({ ...pristine }, true);
  vi.unstubAllGlobals();
  window.history.replaceState(null, '', '/');
});

function selectBackend(url: string) {
  useAppStore.setState({ backendUrl: url });
}

describe('with a stored token', () => {
  it('shows the check view until the service confirms, then the application', async () => {
    selectBackend(remote);
    window.localStorage.setItem('varnu_auth_token', 'tok');
    let confirm: () => void = () => undefined;
    api.on('GET', '/auth/me', () => new Promise((resolve) => (confirm = () => resolve(ok({ id: 'u1' })))));
    renderRoot();
    expect(screen.getByTestId('native-auth-checking').textContent).toBe('Checking sign-in status…');
    expect(screen.getByTestId('native-auth-checking').getAttribute('role')).toBe('status');
    expect(screen.queryByTestId('app')).toBeNull();
    await waitFor(() => expect(api.callsTo('GET', '/auth/me')).toHaveLength(1));
    expect(screen.getByTestId('native-auth-checking')).toBeTruthy();
    await act(async () => confirm());
    expect(await screen.findByTestId('app')).toBeTruthy();
  });

  it.each([
    ['an unreachable service', new TypeError('Failed to fetch'), 'Could not confirm the sign-in: Failed to fetch'],
    ['a refused token', { status: 401, json: { error: 'UNAUTHORIZED' } }, null],
  ])('a check failed by %s removes the token and shows the sign-in page, no alert', async (_name, answer, line) => {
    selectBackend(remote);
    window.localStorage.setItem('varnu_auth_token', 'tok');
    api.on('GET', '/auth/me', answer);
    renderRoot();
    expect(await screen.findByTestId('native-auth-gate')).toBeTruthy();
    expect(window.localStorage.getItem('varnu_auth_token')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    // Only a failure that a new sign-in would meet again is said, in one line.
    expect(screen.queryByTestId('native-login-check-error')?.textContent ?? null).toBe(line);
    expect(api.lines.filter((line) => line.startsWith('POST'))).toEqual([]);
  });

  it('signing out elsewhere clears the cache and shows the form; the address is kept', async () => {
    selectBackend(remote);
    window.localStorage.setItem('varnu_auth_token', 'tok');
    api.on('GET', '/auth/me', ok({ id: 'u1' }));
    const { client, router } = renderRoot();
    await screen.findByTestId('app');
    fireEvent.click(screen.getByText('other'));
    client.setQueryData(['workspace-home', remote], { projects: [], sessions: [] });
    act(() => {
      window.localStorage.removeItem('varnu_auth_token');
      window.dispatchEvent(new Event('varnu-auth-changed'));
    });
    expect(await screen.findByTestId('native-auth-gate')).toBeTruthy();
    expect(client.getQueryData(['workspace-home', remote])).toBeUndefined();
    expect(router.state.location.pathname).toBe('/other');
  });
});

describe('a change of the service base while signed in', () => {
  it('re-runs the check against the new base; a failure signs the user out', async () => {
    selectBackend(remote);
    window.localStorage.setItem('varnu_auth_token', 'tok');
    // Only the first base knows the token.
    api.on('GET', '/auth/me', (call) =>
      call.url.startsWith(remote) ? ok({ id: 'u1' }) : new TypeError('Failed to fetch'),
    );
    renderRoot();
    await screen.findByTestId('app');
    act(() => useAppStore.getState().setBackendUrl('https://other.example.test'));
    expect(screen.getByTestId('native-auth-checking')).toBeTruthy();
    expect(await screen.findByTestId('native-auth-gate')).toBeTruthy();
    expect(window.localStorage.getItem('varnu_auth_token')).toBeNull();
    expect(api.calls.at(-1)?.url).toBe('https://other.example.test/auth/me');
  });
});

describe('automatic local sign-in', () => {
  it('switching the language on the sign-in page makes another attempt', async () => {
    selectBackend(local);
    api.on('POST', '/auth/login', { status: 401, json: { success: false, error: 'INVALID_CREDENTIALS' } });
    renderRoot();
    await screen.findByRole('alert');
    expect(api.callsTo('POST', '/auth/login')).toHaveLength(1);
    fireEvent.click(screen.getByText('中'));
    await waitFor(() => expect(api.callsTo('POST', '/auth/login')).toHaveLength(2));
    expect((await screen.findByText('账号或密码不正确。')).getAttribute('role')).toBe('alert');
  });

  it('signs in against a local service by itself, then confirms and shows a fresh routed tree', async () => {
    selectBackend(local);
    api.on('POST', '/auth/login', ok({ token: 'tok', csrfToken: 'csrf' }));
    api.on('GET', '/auth/me', ok({ id: 'u1' }));
    const client = new QueryClient();
    client.setQueryData(['stale'], 1);
    renderRoot(client);
    const app = await screen.findByTestId('app');
    expect(app).toBeTruthy();
    expect(api.callsTo('POST', '/auth/login')[0]?.body).toMatchObject({ phone: '13800000000', code: '123456' });
    expect(window.localStorage.getItem('varnu_auth_token')).toBe('tok');
    expect(client.getQueryData(['stale'])).toBeUndefined();
  });

  it('a first start without a token builds the routed tree once, after the check', async () => {
    selectBackend(local);
    api.on('POST', '/auth/login', ok({ token: 'tok', csrfToken: 'csrf' }));
    let confirm: () => void = () => undefined;
    api.on('GET', '/auth/me', () => new Promise((resolve) => (confirm = () => resolve(ok({ id: 'u1' })))));
    probeMounts = 0;
    renderRoot();
    await waitFor(() => expect(api.callsTo('GET', '/auth/me')).toHaveLength(1));
    // Signed in, not yet confirmed: no tree has been drawn, not even for one render.
    expect(probeMounts).toBe(0);
    expect(screen.getByTestId('native-auth-checking')).toBeTruthy();
    await act(async () => confirm());
    await screen.findByTestId('app');
    await new Promise((r) => setTimeout(r, 20));
    expect(probeMounts).toBe(1);
  });

  it('shows the sign-in message when the automatic attempt fails', async () => {
    selectBackend(local);
    api.on('POST', '/auth/login', { status: 401, json: { success: false, error: 'INVALID_CREDENTIALS' } });
    renderRoot();
    expect((await screen.findByRole('alert')).textContent).toBe('Email or password is incorrect.');
    expect((screen.getByTestId('native-login-submit') as HTMLButtonElement).disabled).toBe(false);
  });

  // A silent re-sign-in moments ago (a 401 after a change of address): the throttle now holds automatic attempts.
  async function recentSilentResignin() {
    storeAuthTokens('old', '');
    api.on('GET', '/x', { status: 401, json: {} });
    await apiRequest(local, '/x').catch(() => undefined);
    window.localStorage.removeItem('varnu_auth_token');
    api.calls.length = 0;
  }

  it('while the automatic attempt waits for the throttle, the QA button is free and signs in at once', async () => {
    selectBackend(local);
    api.on('POST', '/auth/login', ok({ token: 'tok', csrfToken: 'csrf' }));
    api.on('GET', '/auth/me', ok({ id: 'u1' }));
    await recentSilentResignin();
    renderRoot();
    const qa = (await screen.findByTestId('native-login-local-qa')) as HTMLButtonElement;
    await new Promise((r) => setTimeout(r, 50));
    expect(api.callsTo('POST', '/auth/login')).toHaveLength(0);
    expect(qa.disabled).toBe(false);
    fireEvent.click(qa);
    expect(await screen.findByTestId('app')).toBeTruthy();
    expect(api.callsTo('POST', '/auth/login')).toHaveLength(1);
  });

  it('a sign-out right after a silent re-sign-in signs in again at once', async () => {
    selectBackend(local);
    api.on('POST', '/auth/login', ok({ token: 'tok', csrfToken: 'csrf' }));
    api.on('GET', '/auth/me', ok({ id: 'u1' }));
    await recentSilentResignin();
    storeAuthTokens('tok', 'csrf');
    renderRoot();
    await screen.findByTestId('app');
    api.calls.length = 0;
    await act(async () => {
      await backendApi.signOut();
    });
    await waitFor(() => expect(api.callsTo('POST', '/auth/login')).toHaveLength(1));
    expect(await screen.findByTestId('app')).toBeTruthy();
  });

  // After a sign-out the old view may still make a call; without a token it signs in by itself, and the gate's
  // own automatic attempt beside it was a second sign-in.
  it.each([
    ['a call of the old view signs in first', 'call-first'],
    ['the gate signs in first', 'gate-first'],
  ])('a sign-out makes one sign-in when %s', async (_name, order) => {
    selectBackend(local);
    let answer: () => void = () => undefined;
    api.on(
      'POST',
      '/auth/login',
      () => new Promise((resolve) => (answer = () => resolve(ok({ token: 'new', csrfToken: 'c' })))),
    );
    api.on('GET', '/auth/me', ok({ id: 'u1' }));
    api.on('GET', '/x', ok({}));
    storeAuthTokens('tok', 'csrf');
    renderRoot();
    await screen.findByTestId('app');
    api.calls.length = 0;
    let call: Promise<unknown> = Promise.resolve();
    await act(async () => {
      await backendApi.signOut();
      if (order === 'call-first') call = apiRequest(local, '/x');
    });
    await waitFor(() => expect(api.callsTo('POST', '/auth/login')).toHaveLength(1));
    if (order === 'gate-first') call = apiRequest(local, '/x');
    await act(async () => answer());
    await call;
    expect(await screen.findByTestId('app')).toBeTruthy();
    expect(api.callsTo('POST', '/auth/login')).toHaveLength(1);
    expect(window.localStorage.getItem('varnu_auth_token')).toBe('new');
    // The call went out once, with the one new sign-in.
    expect(api.callsTo('GET', '/x').map((c) => c.headers.Authorization)).toEqual(['Bearer new']);
  });

  it('does not run against a non-local service', async () => {
    selectBackend(remote);
    renderRoot();
    await screen.findByTestId('native-auth-gate');
    await new Promise((r) => setTimeout(r, 20));
    expect(api.calls).toEqual([]);
    expect(screen.queryByTestId('native-login-local-qa')).toBeNull();
  });
});

describe("the account's unsent turn", () => {
  // Typed by the user signed in now: the draft, the quote, the tray, the browser-QA fields and a send on its way.
  function typeUnsentTurn() {
    const state = useAppStore.getState();
    state.setCurrent({ projectId: 'p1', sessionId: 's1' });
    state.patchDraft({ text: 'half a thought', workpack: 'code' });
    state.setReplyingTo({ id: 'm1', text: 'the old quote' });
    state.addItem({ id: 'd1', kind: 'file', name: 'a.txt', uploadedAt: '', status: 'uploaded', serverId: 'art-1' });
    state.patchBrowserQa({ url: 'https://shop.test/cart', summary: 'checkout works' });
    state.startSend({ text: 'on its way' });
  }

  it.each([
    ['an explicit sign-out forgets it', signOutFromView, false],
    ['a session refused and renewed by the page itself keeps it', () => apiRequest(local, '/x'), true],
  ])('%s', async (_name, leave: () => Promise<unknown>, kept) => {
    selectBackend(local);
    api.on('POST', '/auth/login', ok({ token: 'tok', csrfToken: 'csrf' }));
    api.on('GET', '/auth/me', ok({ id: 'u1' }));
    // The service forgot the token once (a restart): the next call is refused, the one after it answered.
    api.on('GET', '/x', { status: 401, json: {} }, ok({}));
    storeAuthTokens('tok', 'csrf');
    probeMounts = 0;
    renderRoot();
    await screen.findByTestId('app');
    typeUnsentTurn();
    await act(async () => {
      await leave();
    });
    // Signed in again by itself either way, in a new routed tree.
    await waitFor(() => expect(api.callsTo('POST', '/auth/login')).toHaveLength(1));
    await waitFor(() => expect(probeMounts).toBe(2));
    const state = useAppStore.getState();
    if (kept) {
      expect(state.draft).toEqual({ text: 'half a thought', routedAgent: null, workpack: 'code' });
      expect(state.replyingTo).toEqual({ id: 'm1', text: 'the old quote' });
      expect(state.items.map((item) => item.serverId)).toEqual(['art-1']);
      expect(state.currentSessionId).toBe('s1');
      expect(state.browserQa).toMatchObject({ url: 'https://shop.test/cart', summary: 'checkout works' });
      expect(state.sendInFlight).toEqual({ text: 'on its way' });
    } else {
      expect(state.draft).toEqual({ text: '', routedAgent: null, workpack: null });
      expect(state.replyingTo).toBeNull();
      expect(state.items).toEqual([]);
      expect(state.currentSessionId).toBeNull();
      expect(Object.values(state.browserQa).every((field) => field === '')).toBe(true);
      expect(state.sendInFlight).toBeNull();
    }
  });
});

describe('the sign-in form', () => {
  async function openForm() {
    selectBackend(remote);
    renderRoot();
    await screen.findByTestId('native-auth-gate');
  }
  const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
  const submit = () => fireEvent.submit(screen.getByTestId('native-login-submit').closest('form')!);

  it('asks for an API URL, then for credentials, before any request', async () => {
    await openForm();
    type('native-login-api', '   ');
    submit();
    expect(screen.getByRole('alert').textContent).toBe('Enter an API URL first.');
    type('native-login-api', remote);
    type('native-login-email', '  ');
    type('native-login-password', 'pw');
    submit();
    expect(screen.getByRole('alert').textContent).toBe('Enter email and password.');
    expect(api.calls).toEqual([]);
  });

  it.each([
    [{ status: 401, json: { success: false, error: 'INVALID_CREDENTIALS' } }, 'Email or password is incorrect.'],
    [{ status: 403, json: { success: false, error: { message: 'EMAIL_NOT_VERIFIED' } } }, 'Email is not verified yet.'],
    [{ status: 403, json: { success: false, error: 'USER_NOT_ACTIVE' } }, 'This account is not active.'],
    [{ status: 423, json: { success: false, error: 'LOGIN_LOCKED' } }, 'Too many failed attempts. Try again later.'],
    [{ status: 429, text: '' }, 'Too many failed attempts. Try again later.'],
    [
      { status: 500, json: { success: false, error: 'BOOM' } },
      'Sign-in failed. Check the email, password and API URL.',
    ],
    [new TypeError('Failed to fetch'), 'Sign-in failed. Check the email, password and API URL.'],
  ])('failure %j shows %j and keeps the fields', async (answer, message) => {
    await openForm();
    api.on('POST', '/auth/login', answer);
    type('native-login-api', `  ${remote}/  `);
    type('native-login-email', 'Ann@Example.test');
    type('native-login-password', 'secret');
    submit();
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    // The trimmed URL is stored before the attempt, whatever its outcome.
    expect(window.localStorage.getItem('varnu.backendUrl')).toBe(`${remote}/`);
    expect(useAppStore.getState().backendUrl).toBe(`${remote}/`);
    expect((screen.getByTestId('native-login-email') as HTMLInputElement).value).toBe('Ann@Example.test');
    expect(api.callsTo('POST', '/auth/login')[0]?.body).toEqual({ email: 'ann@example.test', password: 'secret' });
  });

  it('reads "Signing in..." and disables both buttons while busy; success shows the app', async () => {
    await openForm();
    let answer: () => void = () => undefined;
    api.on('POST', '/auth/login', () => new Promise((resolve) => (answer = () => resolve(ok({ token: 't' })))));
    api.on('GET', '/auth/me', ok({ id: 'u' }));
    type('native-login-email', 'a@b.test');
    type('native-login-password', 'pw');
    submit();
    await waitFor(() => expect(api.callsTo('POST', '/auth/login')).toHaveLength(1));
    const button = screen.getByTestId('native-login-submit') as HTMLButtonElement;
    expect(button.textContent).toBe('Signing in...');
    expect(button.disabled).toBe(true);
    await act(async () => answer());
    expect(await screen.findByTestId('app')).toBeTruthy();
  });

  // Both presses of a double click (or Enter held) run before the busy state renders.
  it.each([
    ['the form', false],
    ['the local QA button', true],
  ])('two presses of %s in one task send one sign-in', async (_name, qa) => {
    let answer: () => void = () => undefined;
    const held = () => new Promise<Answer>((resolve) => (answer = () => resolve(ok({ token: 't' }))));
    if (qa) {
      // Against a local service the automatic attempt comes first; it fails, and the button is pressed.
      selectBackend(local);
      api.on('POST', '/auth/login', { status: 500, json: { error: 'DOWN' } }, held);
      renderRoot();
      await screen.findByRole('alert');
    } else {
      await openForm();
      api.on('POST', '/auth/login', held);
      type('native-login-email', 'a@b.test');
      type('native-login-password', 'pw');
    }
    const before = api.callsTo('POST', '/auth/login').length;
    api.on('GET', '/auth/me', ok({ id: 'u' }));
    act(() => {
      if (qa) {
        fireEvent.click(screen.getByTestId('native-login-local-qa'));
        fireEvent.click(screen.getByTestId('native-login-local-qa'));
      } else {
        submit();
        submit();
      }
    });
    await waitFor(() => expect(api.callsTo('POST', '/auth/login')).toHaveLength(before + 1));
    await act(async () => answer());
    expect(await screen.findByTestId('app')).toBeTruthy();
    expect(api.callsTo('POST', '/auth/login')).toHaveLength(before + 1);
  });

  it('offers the local QA button only while the API field is local (empty counts as local)', async () => {
    await openForm();
    expect(screen.queryByTestId('native-login-local-qa')).toBeNull();
    type('native-login-api', '');
    expect(screen.getByTestId('native-login-local-qa')).toBeTruthy();
    type('native-login-api', 'http://localhost:9000');
    expect(screen.getByTestId('native-login-local-qa')).toBeTruthy();
  });

  it('switches every text with the language button', async () => {
    await openForm();
    fireEvent.click(screen.getByText('中'));
    expect(screen.getByText('进入工作台')).toBeTruthy();
    fireEvent.click(screen.getByText('EN'));
    expect(screen.getByText('Enter workspace')).toBeTruthy();
  });
});

describe('web mode', () => {
  it('renders only the redirect page, with an "Open now" link to the target, and calls nothing', () => {
    window.history.replaceState(null, '', '/?mode=web&webUrl=https://im.example.test/');
    window.localStorage.setItem('varnu_auth_token', 'tok');
    renderRoot();
    expect(screen.getByText('Opening Varnu IM')).toBeTruthy();
    expect(screen.getByText('Open now').getAttribute('href')).toBe('https://im.example.test/workspace');
    expect(screen.queryByTestId('native-auth-checking')).toBeNull();
    expect(api.calls).toEqual([]);
  });
});
