// A stand-in for the runtime's injected object, for tests of the page side of the bridge.
import type { RuntimeInternals } from './runtime/internals';
import { internalsKey } from './runtime/internals';

export interface InvokeCall {
  cmd: string;
  args: Record<string, unknown>;
}

export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeRuntime extends RuntimeInternals {
  calls: InvokeCall[];
  handlers: Map<string, CommandHandler>;
  callbacks: Map<number, (payload: unknown) => void>;
  /** Delivers a runtime event to every listener of that name, as the native side does. */
  emitEvent(event: string, payload: unknown): void;
}

/** Installs a fake runtime object on `window`; handlers answer commands (a thrown text rejects). */
export function installFakeRuntime(handlers: Record<string, CommandHandler> = {}): FakeRuntime {
  const callbacks = new Map<number, (payload: unknown) => void>();
  const listeners = new Map<number, { event: string; handler: number }>();
  let nextCallback = 1;
  let nextEvent = 1;
  const fake: FakeRuntime = {
    calls: [],
    handlers: new Map(Object.entries(handlers)),
    callbacks,
    invoke(cmd, args = {}) {
      fake.calls.push({ cmd, args });
      if (cmd === 'plugin:event|listen') {
        const id = nextEvent++;
        listeners.set(id, { event: String(args.event), handler: Number(args.handler) });
        return Promise.resolve(id);
      }
      if (cmd === 'plugin:event|unlisten') {
        listeners.delete(Number(args.eventId));
        return Promise.resolve(null);
      }
      const handler = fake.handlers.get(cmd);
      if (!handler) return Promise.reject(`Command ${cmd} not found`);
      try {
        return Promise.resolve(handler(args));
      } catch (error) {
        return Promise.reject(typeof error === 'string' ? error : String(error));
      }
    },
    transformCallback(fn) {
      const id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    convertFileSrc(path, protocol = 'asset') {
      return `${protocol}://localhost/${encodeURIComponent(path)}`;
    },
    metadata: { currentWindow: { label: 'main' }, currentWebview: { windowLabel: 'main', label: 'main' } },
    emitEvent(event, payload) {
      for (const [id, listener] of listeners) {
        if (listener.event !== event) continue;
        callbacks.get(listener.handler)?.({ event, id, payload });
      }
    },
  };
  Object.defineProperty(window, internalsKey, { value: fake, configurable: true, writable: false });
  return fake;
}

export function removeFakeRuntime(): void {
  delete (window as unknown as Record<string, unknown>)[internalsKey];
}
