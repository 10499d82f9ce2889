export * from './constants';
export * from './errors';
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
export * from './records';
export * from './mappers';
export * from './events';
export * from './presets';
export { backendApi } from './backendApi';
export type { BackendApi, SessionMemoryChange } from './backendApi';
export * from './queries';
