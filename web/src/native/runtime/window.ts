// The page's current native window.
import { invoke } from './core';
import { requireInternals } from './internals';

export class RuntimeWindow {
  constructor(readonly label: string) {}

  setTitle(title: string): Promise<void> {
    return invoke<void>('plugin:window|set_title', { label: this.label, value: title });
  }

  title(): Promise<string> {
    return invoke<string>('plugin:window|title', { label: this.label });
  }
}

export function getCurrentWindow(): RuntimeWindow {
  return new RuntimeWindow(requireInternals().metadata.currentWindow.label);
}
