// Invoking runtime and app commands from the page.
import { requireInternals } from './internals';

export type InvokeArgs = Record<string, unknown>;

/** Resolves with the command's JSON value; rejects with the runtime's plain error text. */
export function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  let internals;
  try {
    internals = requireInternals();
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
  return internals.invoke(cmd, args) as Promise<T>;
}

export function transformCallback<T = unknown>(fn: (payload: T) => void, once = false): number {
  return requireInternals().transformCallback(fn as (payload: unknown) => void, once);
}

export function unregisterCallback(id: number): void {
  requireInternals().unregisterCallback(id);
}

export function convertFileSrc(path: string, protocol = 'asset'): string {
  return requireInternals().convertFileSrc(path, protocol);
}
