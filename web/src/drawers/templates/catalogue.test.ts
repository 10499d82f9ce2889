// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Template } from '../../api';
import { splitBilingualLabel } from '../../store';
import { allCategories, categoryChips, filterTemplates, minutesOf } from './catalogue';

const entry = (id: string, patch: Partial<Template> = {}): Template => ({
  id,
  title: `Title ${id}`,
  category: '',
  description: '',
  estimatedCostUsd: 0,
  estimatedDurationS: 90,
  usedCount: 0,
  ...patch,
});

const catalogue = [
  entry('weekly', { title: 'Weekly sales report · 每周销售报告', category: 'Reporting', description: 'Top changes' }),
  entry('contract', { title: 'Contract quick check', category: 'Legal' }),
  entry('strike', { title: 'Sales strike team', category: 'Collaboration', estimatedDurationS: 120 }),
  entry('ladder', { title: 'Risk ladder', category: 'Collaboration' }),
  entry('approve', { title: 'Approve all', category: 'Approval', estimatedDurationS: 30 }),
  entry('plain', { title: 'No category' }),
];

const label = (locale: string) => (category: string) =>
  category === allCategories ? 'All' : splitBilingualLabel(category, locale);

const ids = (list: Template[]) => list.map((t) => t.id);

describe('template catalogue', () => {
  it('lists All then the distinct non-empty categories by first appearance', () => {
    expect(categoryChips(catalogue)).toEqual(['All', 'Reporting', 'Legal', 'Collaboration', 'Approval']);
    expect(categoryChips([])).toEqual(['All']);
  });

  it.each([
    ['All', '', 'en', ['weekly', 'contract', 'strike', 'ladder', 'approve', 'plain']],
    ['Collaboration', '', 'en', ['strike', 'ladder']],
    ['All', '  COLLA ', 'en', ['strike', 'ladder']],
    ['All', 'weekly', 'en', ['weekly']],
    ['All', '每周', 'en', []],
    ['All', '每周', 'zh', ['weekly']],
    ['All', 'top changes', 'en', ['weekly']],
    ['Legal', 'sales', 'en', []],
    ['Gone', '', 'en', []],
  ])('chip %s and search %j in %s list %j', (chip, search, locale, expected) => {
    expect(ids(filterTemplates(catalogue, chip, search, locale, label(locale)))).toEqual(expected);
  });

  it.each([
    [90, 2],
    [120, 2],
    [30, 1],
    [0, 0],
    [61, 2],
  ])('%i seconds read as %i minutes', (seconds, minutes) => {
    expect(minutesOf(seconds)).toBe(minutes);
  });
});
