// The templates drawer's chips and filter: pure, over the merged catalogue.
import type { Template } from '../../api';
import { splitBilingualLabel } from '../../store';

/** The chip that lists every entry; no category is ever named this way by the catalogue's display. */
export const allCategories = 'All';

export function categoryChips(templates: readonly Template[]): string[] {
  const chips = [allCategories];
  for (const template of templates) {
    if (template.category && !chips.includes(template.category)) chips.push(template.category);
  }
  return chips;
}

export function minutesOf(seconds: number): number {
  return Math.ceil(seconds / 60);
}

/**
 * Entries of the chosen chip whose display title, description or category label contains the
 * query (trimmed, lower case); the catalogue's order is kept.
 */
export function filterTemplates(
  templates: readonly Template[],
  chip: string,
  search: string,
  locale: string,
  categoryLabel: (category: string) => string,
): Template[] {
  const query = search.trim().toLowerCase();
  return templates.filter((template) => {
    if (chip !== allCategories && template.category !== chip) return false;
    if (!query) return true;
    return [
      splitBilingualLabel(template.title, locale),
      splitBilingualLabel(template.description, locale),
      categoryLabel(template.category),
    ].some((text) => text.toLowerCase().includes(query));
  });
}
