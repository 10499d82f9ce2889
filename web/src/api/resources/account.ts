// Sign-in and identity: the password and local QA sign-ins, the signed-in user, sign-out and the workspace bootstrap.
import { localQaCode, localQaPhone } from '../../settings';
import { useAppStore } from '../../store/appStore';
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
  async signOut(): Promise<{ ok: true }> {
    // The user's own act, not a refusal loop: the sign-in gate's next sign-in must not wait for the throttle.
    resetSilentReloginThrottle();
    // What the user typed and did not send is theirs: the next account must not find it. Only this explicit
    // sign-out forgets it; a lost session that the page renews by itself keeps it.
    useAppStore.getState().forgetComposer();
    clearAuthTokens();
    return { ok: true };
  },
  workspaceBootstrap(base: string): Promise<WorkspaceBootstrap> {
    return get<WorkspaceBootstrap>(base, '/workspace/bootstrap');
  },
};
