// Sign-in and identity: the password and local QA sign-ins, the signed-in user, sign-out and the workspace bootstrap.
import { localQaCode, localQaPhone } from '../../settings';
import { clearAuthTokens, normalizeBackendUrl, requestLogin, resetSilentReloginThrottle } from '../core';
import { get } from './request';
import type { LoginData, WorkspaceBootstrap } from '../records/account';

export const accountApi = {
  loginWithPassword(base: string, email: string, password: string): Promise<LoginData> {
    return requestLogin(base, { email: email.trim().toLowerCase(), password });
  },
  /** Never held by the silent re-sign-in throttle: the sign-in gate waits for its slot itself before an automatic attempt. */
  loginWithLocalQa(base: string): Promise<LoginData> {
    return requestLogin(normalizeBackendUrl(base), { phone: localQaPhone, code: localQaCode });
  },
  authMe(base: string): Promise<unknown> {
    return get(base, '/auth/me');
  },
  /** The tokens' part of a sign-out; the application's sign-out (`useSignOut`) also forgets the account's state. */
  async signOut(): Promise<{ ok: true }> {
    // The user's own act, not a refusal loop: the sign-in gate's next sign-in must not wait for the throttle.
    resetSilentReloginThrottle();
    clearAuthTokens();
    return { ok: true };
  },
  workspaceBootstrap(base: string): Promise<WorkspaceBootstrap> {
    return get<WorkspaceBootstrap>(base, '/workspace/bootstrap');
  },
};
