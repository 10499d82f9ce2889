// Sign-in and identity: the password and local QA sign-ins, the signed-in user, sign-out and the workspace bootstrap.
import { localQaCode, localQaPhone } from '../../settings';
import { clearAuthTokens, isLocalHostUrl, normalizeBackendUrl, requestLogin, waitForSilentSigninSlot } from '../core';
import { get } from './request';
import type { LoginData, WorkspaceBootstrap } from '../records/account';

export const accountApi = {
  loginWithPassword(base: string, email: string, password: string): Promise<LoginData> {
    return requestLogin(base, { email: email.trim().toLowerCase(), password });
  },
  async loginWithLocalQa(base: string): Promise<LoginData> {
    const url = normalizeBackendUrl(base);
    if (isLocalHostUrl(url)) await waitForSilentSigninSlot(url);
    return requestLogin(url, { phone: localQaPhone, code: localQaCode });
  },
  authMe(base: string): Promise<unknown> {
    return get(base, '/auth/me');
  },
  async signOut(): Promise<{ ok: true }> {
    clearAuthTokens();
    return { ok: true };
  },
  workspaceBootstrap(base: string): Promise<WorkspaceBootstrap> {
    return get<WorkspaceBootstrap>(base, '/workspace/bootstrap');
  },
};
