// Toast notifications: a provider for components and a module-level facade for everything else.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

export type ToastTone = 'info' | 'success' | 'warn' | 'error';

export interface Toast {
  id: string;
  tone: ToastTone;
  text: string;
}

export interface ToastApi {
  info: (text: string) => void;
  success: (text: string) => void;
  warn: (text: string) => void;
  error: (text: string) => void;
}

export const toastLifetimeMs = 3200;

const noop = () => {};
const silentToasts: ToastApi = { info: noop, success: noop, warn: noop, error: noop };

export const ToastContext = createContext<ToastApi>(silentToasts);

export function useToast(): ToastApi {
  return useContext(ToastContext);
}

export function makeToastId(now: number = Date.now()): string {
  let suffix = '';
  while (suffix.length < 4) suffix += Math.floor(Math.random() * 36).toString(36);
  return `t_${now}_${suffix}`;
}

let registered: ToastApi | null = null;

/** Makes `toast` forward to these functions (the last registration wins). */
export function registerToast(api: ToastApi): void {
  registered = api;
}

/** Toasts for code outside components; does nothing before the first registration. */
export const toast: ToastApi = {
  info: (text) => registered?.info(text),
  success: (text) => registered?.success(text),
  warn: (text) => registered?.warn(text),
  error: (text) => registered?.error(text),
};

/** Registers the provider's functions with `toast` whenever they change; the registration outlives the caller. */
export function useToastRegistration(): void {
  const api = useToast();
  useEffect(() => {
    registerToast(api);
  }, [api]);
}

const toneClasses: Record<ToastTone, string> = {
  success: 'bg-brand text-white border-brand-dark',
  warn: 'bg-warn text-white border-warn',
  error: 'bg-danger text-white border-danger',
  info: 'bg-surface text-ink border-line',
};

export function ToastProvider({ children }: { children?: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach((timer) => clearTimeout(timer));
      pending.clear();
    };
  }, []);

  const push = useCallback((tone: ToastTone, text: string) => {
    const id = makeToastId();
    setToasts((list) => [...list, { id, tone, text }]);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToasts((list) => list.filter((item) => item.id !== id));
    }, toastLifetimeMs);
    timers.current.add(timer);
  }, []);

  const api = useMemo<ToastApi>(
    () => ({
      info: (text) => push('info', text),
      success: (text) => push('success', text),
      warn: (text) => push('warn', text),
      error: (text) => push('error', text),
    }),
    [push],
  );

  return (
    <ToastContext.Provider value={api}>
      {children}
      {/* Clicks go through the boxes too: a toast has nothing to press, and one lying over the composer's Send
          button must not swallow the retry after "Send failed". */}
      <div
        className="pointer-events-none fixed bottom-4 right-4 z-[9999] flex flex-col items-end gap-2"
        data-testid="native-toasts"
      >
        {toasts.map((item) => (
          <div
            key={item.id}
            data-testid="native-toast"
            data-tone={item.tone}
            className={`max-w-[20rem] rounded-[0.75rem] border px-3 py-2 text-sm font-medium shadow-elev ${toneClasses[item.tone]}`}
          >
            {item.text}
          </div>
        ))}
      </div>
    </ToastContext.Provider>
  );
}
