// Runtime events: listening registers a page callback with the runtime's event plugin.
import { invoke, transformCallback, unregisterCallback } from './core';

export type EventTarget = { kind: 'Any' } | { kind: 'WebviewWindow' | 'Window' | 'Webview'; label: string };

export interface RuntimeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => void;

/** Subscribes to one event for one target; the returned function ends the subscription. */
export async function listen<T>(
  event: string,
  handler: (event: RuntimeEvent<T>) => void,
  target: EventTarget = { kind: 'Any' },
): Promise<UnlistenFn> {
  const callbackId = transformCallback<RuntimeEvent<T>>(handler);
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', { event, target, handler: callbackId });
  } catch (error) {
    unregisterCallback(callbackId);
    throw error;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    unregisterCallback(callbackId);
    invoke('plugin:event|unlisten', { event, eventId }).catch(() => undefined);
  };
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>('plugin:event|emit', { event, payload: payload ?? null });
}
