// The shape of the object the desktop runtime injects into its own pages before their scripts run.

export interface RuntimeInternals {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(fn: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  convertFileSrc(path: string, protocol?: string): string;
  metadata: {
    currentWindow: { label: string };
    currentWebview: { windowLabel: string; label: string };
  };
}

export const internalsKey = '__RT_INTERNALS__';

/** The injected object, or null in a plain browser. */
export function runtimeInternals(): RuntimeInternals | null {
  if (typeof window === 'undefined') return null;
  const value = (window as unknown as Record<string, unknown>)[internalsKey];
  return typeof value === 'object' && value !== null ? (value as RuntimeInternals) : null;
}

export function requireInternals(): RuntimeInternals {
  const internals = runtimeInternals();
  if (!internals) throw new Error('the desktop runtime is not present in this page');
  return internals;
}
