import { describe, expect, it } from 'vitest';
import { render, screen } from '@testing-library/react';
import { InlineField, LabeledSection, NoticeBox, StatTile } from './index';

describe('shared display pieces', () => {
  it('NoticeBox is neutral by default and an alert in danger tone', () => {
    const { rerender } = render(<NoticeBox text="Loading memory..." />);
    expect(screen.getByText('Loading memory...').className).toContain('text-ink-mute');
    expect(screen.queryByRole('alert')).toBeNull();
    rerender(<NoticeBox text="Memory request failed." danger />);
    expect(screen.getByRole('alert').textContent).toBe('Memory request failed.');
    expect(screen.getByRole('alert').className).toContain('text-danger');
  });

  it('StatTile colours the figure by tone', () => {
    render(
      <>
        <StatTile label="Pinned" value={2} tone="brand" />
        <StatTile label="Total" value={7} />
      </>,
    );
    expect(screen.getByText('2').className).toContain('text-brand');
    expect(screen.getByText('7').className).toContain('text-ink');
    expect(screen.getByText('Pinned').className).toContain('uppercase');
  });

  it('LabeledSection and InlineField name their contents', () => {
    render(
      <LabeledSection label="Appearance">
        <InlineField label="Theme" control={<select data-testid="pick" />} />
      </LabeledSection>,
    );
    expect(screen.getByRole('heading', { name: 'Appearance' })).toBeTruthy();
    const select = screen.getByRole('combobox', { name: 'Theme' });
    expect(select).toBe(screen.getByTestId('pick'));
  });
});
