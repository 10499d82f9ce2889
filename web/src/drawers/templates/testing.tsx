// Test helpers of the templates, company goals, connectors and schedules drawers, over the one render
// harness: the store on a test address, the drawer rendered at "/me", facade operations replaced,
// and toasts caught in a list.
import type { ReactElement } from 'react';
import { vi } from 'vitest';
import type { QueryClient } from '@tanstack/react-query';
import { backendApi } from '../../api';
import { registerToast } from '../../store';
import type { AppState, ToastTone } from '../../store';
import { renderApp, resetStore } from '../../testing';

export const testBase = 'http://127.0.0.1:9';

export function resetDrawerStore(patch: Partial<AppState> = {}): void {
  resetStore({ backendUrl: testBase, locale: 'en', ...patch });
}

export interface CaughtToast {
  tone: ToastTone;
  text: string;
}

/** Routes every toast into the returned list. */
export function catchToasts(): CaughtToast[] {
  const caught: CaughtToast[] = [];
  const push = (tone: ToastTone) => (text: string) => caught.push({ tone, text });
  registerToast({ info: push('info'), success: push('success'), warn: push('warn'), error: push('error') });
  return caught;
}

export function renderDrawer(ui: ReactElement, client?: QueryClient) {
  return renderApp(ui, { path: '/me', client });
}

type Api = typeof backendApi;

/** Replaces one facade operation; an Error answer rejects. */
export function answer<K extends keyof Api>(name: K, value: unknown) {
  return vi
    .spyOn(backendApi, name)
    .mockImplementation((() => (value instanceof Error ? Promise.reject(value) : Promise.resolve(value))) as never);
}

/** A promise with its resolve and reject handed out, to hold an operation open. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
