// Applies the stored theme to the document root before the first render, so the first frame
// already has the right colours.
import { themeKey } from '../store/appStore';

function systemPrefersDark(): boolean {
  try {
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return false;
  }
}

export function startsDark(stored: string | null): boolean {
  if (stored === 'dark') return true;
  if (stored === null || stored === '') return systemPrefersDark();
  return false;
}

export function preApplyTheme(): void {
  let stored: string | null;
  try {
    stored = window.localStorage.getItem(themeKey);
  } catch {
    stored = null;
  }
  document.documentElement.classList.toggle('dark', startsDark(stored));
}
