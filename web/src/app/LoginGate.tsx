// Nothing of the workspace renders until the service has confirmed the sign-in.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { backendApi } from '../api/backendApi';
import {
  clearAuthTokens,
  gateAutoLogin,
  isLocalBackend,
  normalizeBackendUrl,
  waitForSilentSigninSlot,
} from '../api/core';
import { useAppStore } from '../store/appStore';
import { useTexts } from '../store/text';
import { loginErrorEntry, loginPoints, loginTexts } from '../store/texts/login';
import { refuseTypedAhead } from '../store/typedAhead';
import { autoSignInDelay, checkFailureDetail, failedAgain, isRefusedToken, type CheckFailures } from './checkBackoff';

export interface LoginGateProps {
  children?: ReactNode;
  authenticated: boolean;
  onAuthenticated: () => void;
}

export const emailPlaceholder = 'you@company.com';

export function LoginGate({ children, authenticated, onAuthenticated }: LoginGateProps) {
  const backendUrl = useAppStore((s) => s.backendUrl);
  const setBackendUrl = useAppStore((s) => s.setBackendUrl);
  const locale = useAppStore((s) => s.locale);
  const setLocale = useAppStore((s) => s.setLocale);
  const t = useTexts();

  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [apiField, setApiField] = useState(() => useAppStore.getState().backendUrl);
  const [error, setError] = useState('');
  // Busy as rendered, and as it is now: the presses of one task (a double click, Enter held) all run before the
  // busy state renders, and each after the first must find it.
  const [busy, setBusyState] = useState(false);
  const busyNow = useRef(false);
  const setBusy = useCallback((value: boolean) => {
    busyNow.current = value;
    setBusyState(value);
  }, []);
  const [confirmed, setConfirmed] = useState(!authenticated);
  // A new sign-in state or address is unconfirmed from the very render that brings it, not one effect later:
  // a routed tree drawn for that one render took the composer's stored prefill and was thrown away at once.
  const [checked, setChecked] = useState({ authenticated, backendUrl });
  if (checked.authenticated !== authenticated || checked.backendUrl !== backendUrl) {
    setChecked({ authenticated, backendUrl });
    setConfirmed(!authenticated);
  }

  // Each effect run gets a number; only the latest run's answer may change state.
  const checkRun = useRef(0);
  const autoRun = useRef(0);
  // Checks failing in a row for a reason other than a refused token, and the last one's error for the page.
  const checkFailures = useRef<CheckFailures | null>(null);
  const [checkDetail, setCheckDetail] = useState('');

  // Keys typed at nothing here are a password or a code meant for a field: never the composer's.
  const signInShown = !authenticated;
  useLayoutEffect(() => (signInShown ? refuseTypedAhead() : undefined), [signInShown]);

  useEffect(() => {
    const run = ++checkRun.current;
    // Signed out needs no check (the render that brought the change set `confirmed` already); a late
    // update from here could confirm a sign-in that came after it.
    if (!authenticated) return;
    setConfirmed(false);
    setError('');
    // Started a tick later, so a run that is replaced at once (a remount) sends nothing.
    const timer = window.setTimeout(() => {
      backendApi.authMe(backendUrl).then(
        () => {
          if (run !== checkRun.current) return;
          checkFailures.current = null;
          setCheckDetail('');
          setConfirmed(true);
        },
        (failure: unknown) => {
          if (run !== checkRun.current) return;
          // A refused token is a plain sign-out (the 401 rule paces its own sign-ins); anything else would
          // fail the next check the same way, so it is counted and said.
          if (!isRefusedToken(failure)) {
            checkFailures.current = failedAgain(checkFailures.current, Date.now());
            setCheckDetail(checkFailureDetail(failure));
          }
          clearAuthTokens();
          setConfirmed(true);
        },
      );
    }, 0);
    return () => {
      window.clearTimeout(timer);
      // A run counter, not a node: the cleanup must bump the current value so the old run's answer is dropped.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      checkRun.current++;
    };
  }, [authenticated, backendUrl]);

  useEffect(() => {
    if (authenticated || !isLocalBackend(backendUrl)) return;
    // After failing checks: one attempt per failure, each later than the last; none once it has been made.
    const failures = checkFailures.current;
    const delay = autoSignInDelay(failures, Date.now());
    if (delay === null) return;
    const run = ++autoRun.current;
    setError('');
    let busySet = false;
    const timer = window.setTimeout(() => {
      if (failures) failures.allowed = false;
      // While the attempt only waits (for the throttle's slot, for the next try after a failing check) the
      // buttons stay free: a sign-in the user asks for then goes ahead at once.
      waitForSilentSigninSlot(normalizeBackendUrl(backendUrl))
        .then(() => {
          if (run !== autoRun.current) return;
          busySet = true;
          setBusy(true);
          return gateAutoLogin(backendUrl, () => backendApi.loginWithLocalQa(backendUrl)).then(
            () => {
              if (run === autoRun.current) onAuthenticated();
            },
            (failure: unknown) => {
              if (run === autoRun.current) setError(t(loginErrorEntry(failure)));
            },
          );
        })
        // A superseded attempt still ends busy: the buttons must not stay disabled.
        .finally(() => {
          if (busySet) setBusy(false);
        });
    }, delay);
    return () => {
      window.clearTimeout(timer);
      // eslint-disable-next-line react-hooks/exhaustive-deps -- a run counter, as above
      autoRun.current++;
    };
  }, [authenticated, backendUrl, t, onAuthenticated, setBusy]);

  const attempt = (base: string, signIn: () => Promise<unknown>) => {
    setBusy(true);
    setError('');
    setBackendUrl(base);
    signIn()
      .then(
        () => onAuthenticated(),
        (failure: unknown) => setError(t(loginErrorEntry(failure))),
      )
      .finally(() => setBusy(false));
  };

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busyNow.current) return;
    const base = apiField.trim();
    if (!base) {
      setError(t(loginTexts.apiRequired));
      return;
    }
    if (!email.trim() || !password) {
      setError(t(loginTexts.credentialsRequired));
      return;
    }
    attempt(base, () => backendApi.loginWithPassword(base, email, password));
  };

  const localQa = () => {
    if (busyNow.current) return;
    const base = apiField.trim();
    attempt(base, () => backendApi.loginWithLocalQa(base));
  };

  if (authenticated && !confirmed) {
    return (
      <div className="flex min-h-screen items-center justify-center bg-surface-bg text-sm text-ink-mute">
        <p role="status" aria-live="polite" data-testid="native-auth-checking">
          {t(loginTexts.checking)}
        </p>
      </div>
    );
  }
  if (authenticated) return <>{children}</>;

  return (
    <div
      className="min-h-screen overflow-y-auto bg-surface-bg text-ink"
      style={{
        paddingTop: 'env(safe-area-inset-top)',
        paddingBottom: 'env(safe-area-inset-bottom)',
        paddingLeft: 'env(safe-area-inset-left)',
        paddingRight: 'env(safe-area-inset-right)',
      }}
      data-testid="native-auth-gate"
    >
      <div className="mx-auto grid max-w-5xl gap-8 p-6 md:grid-cols-[1fr_360px] md:items-center md:py-16">
        <section>
          <div className="flex items-center gap-3">
            <div className="flex h-10 w-10 items-center justify-center rounded-xl bg-brand text-lg font-bold text-white">
              V
            </div>
            <div>
              <div className="font-semibold">Varnu</div>
              <div className="text-xs font-semibold uppercase tracking-wide text-brand">{t(loginTexts.kicker)}</div>
            </div>
          </div>
          <h1 className="mt-6 text-2xl font-bold">{t(loginTexts.title)}</h1>
          <p className="mt-3 text-sm text-ink-soft">{t(loginTexts.body)}</p>
          <ul className="mt-6 grid gap-3 sm:grid-cols-3">
            {loginPoints.map((point) => (
              <li key={point.title.en} className="rounded-xl border border-surface-soft bg-surface p-3">
                <div className="text-sm font-semibold">{t(point.title)}</div>
                <div className="mt-1 text-xs text-ink-mute">{t(point.body)}</div>
              </li>
            ))}
          </ul>
        </section>
        <section className="rounded-2xl bg-surface p-6 shadow-lg">
          <div className="flex items-start justify-between gap-3">
            <div>
              <h2 className="text-lg font-semibold">{t(loginTexts.signIn)}</h2>
              <p className="mt-1 text-xs text-ink-mute">{t(loginTexts.signInBody)}</p>
            </div>
            <button
              type="button"
              className="rounded-md border border-surface-soft px-2 py-1 text-xs"
              onClick={() => setLocale(locale === 'zh' ? 'en' : 'zh')}
            >
              {t(loginTexts.localeToggle)}
            </button>
          </div>
          <form className="mt-5 flex flex-col gap-3" onSubmit={submit}>
            <label className="flex flex-col gap-1 text-xs font-medium">
              {t(loginTexts.email)}
              <input
                type="email"
                className="rounded-lg border border-surface-soft bg-surface px-3 py-2 text-sm"
                data-testid="native-login-email"
                autoCapitalize="none"
                autoComplete="email"
                placeholder={emailPlaceholder}
                value={email}
                onChange={(e) => setEmail(e.target.value)}
              />
            </label>
            <label className="flex flex-col gap-1 text-xs font-medium">
              {t(loginTexts.password)}
              <input
                type="password"
                className="rounded-lg border border-surface-soft bg-surface px-3 py-2 text-sm"
                data-testid="native-login-password"
                autoComplete="current-password"
                placeholder="••••••••"
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
            </label>
            <label className="flex flex-col gap-1 text-xs font-medium">
              {t(loginTexts.api)}
              <input
                type="text"
                className="rounded-lg border border-surface-soft bg-surface px-3 py-2 font-mono text-xs"
                data-testid="native-login-api"
                autoCapitalize="none"
                autoComplete="off"
                value={apiField}
                onChange={(e) => setApiField(e.target.value)}
              />
            </label>
            {checkDetail ? (
              <p
                className="rounded-lg border border-warn/30 bg-warn/10 px-3 py-2 text-xs text-ink [overflow-wrap:anywhere]"
                role="status"
                data-testid="native-login-check-error"
              >
                {t(loginTexts.checkFailed)}
                {checkDetail}
              </p>
            ) : null}
            {error ? (
              <div
                className="rounded-lg border border-danger/30 bg-danger/10 px-3 py-2 text-xs text-danger"
                role="alert"
              >
                {error}
              </div>
            ) : null}
            <button
              type="submit"
              className="rounded-lg bg-brand px-3 py-2 text-sm font-semibold text-white disabled:opacity-60"
              data-testid="native-login-submit"
              disabled={busy}
            >
              {busy ? t(loginTexts.working) : t(loginTexts.continue)}
            </button>
            {isLocalBackend(apiField) ? (
              <button
                type="button"
                className="rounded-lg border border-surface-soft px-3 py-2 text-sm disabled:opacity-60"
                data-testid="native-login-local-qa"
                disabled={busy}
                onClick={localQa}
              >
                {t(loginTexts.localQa)}
              </button>
            ) : null}
          </form>
        </section>
      </div>
    </div>
  );
}
