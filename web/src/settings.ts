// Settings whose values are ours, fixed at build time from Vite env variables
// (web/.env.development, web/.env.production, or the build environment).

function envText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

const env = import.meta.env as Record<string, unknown>;

/**
 * The service's endpoint the page starts on when no "varnu.backendUrl" is stored.
 * A release build without VITE_DEFAULT_BACKEND_URL gets the empty text, which every
 * request normalises to the local fallback "http://127.0.0.1:8080".
 */
export const defaultBackendUrl: string = envText(env.VITE_DEFAULT_BACKEND_URL);

/** Host names of the product's web site (bare domain and "www"); a base on them maps to `defaultBackendUrl`. */
export const productWebHosts: readonly string[] = envText(env.VITE_PRODUCT_WEB_HOSTS || 'varnu.app,www.varnu.app')
  .split(',')
  .map((host) => host.trim().toLowerCase())
  .filter((host) => host.length > 0);

/** The product's web workspace (absolute https address whose path is "/workspace"). */
export const defaultWebWorkspaceUrl: string =
  envText(env.VITE_DEFAULT_WEB_WORKSPACE_URL) || 'https://varnu.app/workspace';

/** Local QA login pair; sent only to local services. */
export const localQaPhone: string = envText(env.VITE_LOCAL_QA_PHONE) || '13800000000';
export const localQaCode: string = envText(env.VITE_LOCAL_QA_CODE) || '123456';
