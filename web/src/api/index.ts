export * from './constants';
export * from './errors';
export { AccountEndedError, accountScope, endAccountScope, isAccountEnded } from './accountScope';
export type { AccountScope } from './accountScope';
export {
  normalizeBackendUrl,
  isLocalHostUrl,
  isLocalBackend,
  getAuthToken,
  getCsrfToken,
  hasAuthToken,
  storeAuthTokens,
  clearAuthTokens,
  announceAuthChanged,
  requestLogin,
  autoLocalLogin,
  unwrapEnvelope,
  apiRequest,
  apiFetch,
  jsonBody,
  silentReloginWindowMs,
  resetSilentReloginThrottle,
} from './core';
export type { ApiAnswer, ApiRequestOptions } from './core';
export { isObject } from './guards';
export * from './records/loose';
export * from './records/account';
export * from './records/sessions';
export * from './records/agents';
export * from './records/tasks';
export * from './records/approvals';
export * from './records/memory';
export * from './records/artifacts';
export * from './records/templates';
export * from './records/connectors';
export * from './records/schedules';
export * from './records/home';
export * from './mappers';
export * from './events';
export * from './presets';
export { backendApi } from './backendApi';
export type { BackendApi, SessionMemoryChange } from './backendApi';
export * from './queries';
