// Error records raised by the request core.

import { isObject } from './guards';

export class AuthRequiredError extends Error {
  constructor(message = 'AUTH_REQUIRED') {
    super(message);
    this.name = 'AuthRequiredError';
  }
}

export class ApiRequestError extends Error {
  readonly status?: number;
  readonly code?: string;
  readonly details?: unknown;
  readonly payload: unknown;

  /** Builds the error from a parsed body (null when it was not JSON), a fallback message and the status. */
  constructor(body: unknown, fallback: string, status?: number) {
    super(apiErrorMessage(body, fallback));
    this.name = 'ApiRequestError';
    this.payload = body === undefined ? null : body;
    if (status !== undefined) this.status = status;
    const code = apiErrorCode(body);
    if (code !== undefined) this.code = code;
    if (isObject(body)) this.details = body.details !== undefined ? body.details : body.data;
  }
}

function apiErrorMessage(body: unknown, fallback: string): string {
  if (!isObject(body)) return fallback;
  const { error, message } = body;
  if (typeof error === 'string') return typeof message === 'string' ? message : error;
  if (isObject(error) && typeof error.message === 'string') return error.message;
  if (typeof message === 'string') return message;
  return fallback;
}

function apiErrorCode(body: unknown): string | undefined {
  if (!isObject(body)) return undefined;
  const { error } = body;
  if (typeof error === 'string') return error;
  if (isObject(error) && typeof error.code === 'string') return error.code;
  if (typeof body.code === 'string') return body.code;
  if (typeof body.errorCode === 'string') return body.errorCode;
  return undefined;
}

/** "<error name>: <error message>" for the client's errors, the bare text otherwise (toast texts). */
export function describeError(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return String(error);
}
