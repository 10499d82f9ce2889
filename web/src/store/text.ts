// Bilingual text helpers used by every view.
import { useCallback } from 'react';
import { useAppStore } from './appStore';
import type { Locale } from './types';

/** A text in both languages. */
export interface BilingualText {
  en: string;
  zh: string;
}

/** Shows a table entry in the current locale: what `useTexts()` returns. */
export type TextOf = (entry: BilingualText) => string;

/** The Chinese text for "zh", the English one for every other locale. */
export function pickText(locale: string, en: string, zh: string): string {
  return locale === 'zh' ? zh : en;
}

/** Picks one entry of a text table for the locale. */
export function textFor(entry: BilingualText, locale: string): string {
  return pickText(locale, entry.en, entry.zh);
}

export function useLocale(): Locale {
  return useAppStore((state) => state.locale);
}

/**
 * The one way a view shows a fixed text: `const t = useTexts(); t(chatThreadTexts.openChats)`; counted
 * texts are functions in the tables returning an entry: `t(unreadText(count))`.
 */
export function useTexts(): TextOf {
  const locale = useLocale();
  return useCallback((entry: BilingualText) => textFor(entry, locale), [locale]);
}

const bilingualSeparator = ' · ';

function isChinesePart(part: string): boolean {
  for (const ch of part) {
    const code = ch.codePointAt(0) ?? 0;
    if (code >= 0x4e00 && code <= 0x9fff) return true;
  }
  return false;
}

/** The part of an "English · 中文" label that suits the locale. */
export function splitBilingualLabel(label: string | null | undefined, locale: string): string {
  if (!label) return '';
  const parts = label
    .split(bilingualSeparator)
    .map((part) => part.trim())
    .filter((part) => part.length > 0);
  if (parts.length < 2) return label;
  const chinese = parts.filter(isChinesePart);
  const other = parts.filter((part) => !isChinesePart(part));
  if (chinese.length === 0 || other.length === 0) return label;
  return locale === 'zh' ? chinese.join('\uFF0C') : other.join(bilingualSeparator);
}
