import { beforeEach, describe, expect, it } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { useAppStore } from '../store/appStore';
import { InFlightTaskStrip } from './InFlightTaskStrip';
import { resetStore, runningTask as task } from '../testing';

beforeEach(() => resetStore({ currentSessionId: 's1' }));

const chips = () => screen.queryAllByTestId('native-task-chip');

describe('InFlightTaskStrip', () => {
  it('renders nothing for an empty list and at most 8 chips in list order', () => {
    const { container } = render(<InFlightTaskStrip />);
    expect(container.innerHTML).toBe('');
    act(() =>
      useAppStore.setState({
        tasks: Array.from({ length: 12 }, (_, i) => task(`t${i}`, { status: i % 2 ? 'FAILED' : 'RUNNING' })),
      }),
    );
    expect(chips().map((chip) => chip.getAttribute('aria-label'))).toEqual(
      Array.from({ length: 8 }, (_, i) => `Task t${i} · ${i % 2 ? 'FAILED' : 'RUNNING'}`),
    );
    expect(screen.getByRole('region', { name: 'In-flight tasks' })).toBeTruthy();
  });

  it('shows only the current chat\u2019s tasks; moving to a chat without tasks empties it', () => {
    resetStore({
      currentSessionId: 's1',
      tasks: [task('a'), task('b', { sessionId: 's2' }), task('c', { sessionId: null })],
    });
    const { container } = render(<InFlightTaskStrip />);
    expect(chips().map((chip) => chip.getAttribute('title'))).toEqual(['Task a', 'Task c']);
    act(() => useAppStore.setState({ currentSessionId: 's3', tasks: [task('a')] }));
    expect(container.innerHTML).toBe('');
  });

  it('a chip toggles its popover; inside clicks keep it, an outside mouse-down closes it', () => {
    resetStore({ currentSessionId: 's1', tasks: [task('a', { agent: 'Nova' }), task('b')] });
    render(
      <>
        <InFlightTaskStrip />
        <p data-testid="outside">outside</p>
      </>,
    );
    const [first] = chips();
    fireEvent.click(first);
    expect(first.getAttribute('aria-expanded')).toBe('true');
    const dialog = screen.getByRole('dialog', { name: 'Task details' });
    expect(dialog.textContent).toContain('Nova · RUNNING');
    fireEvent.mouseDown(dialog);
    expect(screen.queryByRole('dialog')).not.toBeNull();
    fireEvent.click(first);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(first);
    fireEvent.mouseDown(screen.getByTestId('outside'));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(chips()[1]);
    expect(screen.getByRole('dialog').textContent).toContain('AI · RUNNING');
  });

  it('"Inspect task audit" opens the audit for the task and closes the popover', () => {
    resetStore({ currentSessionId: 's1', tasks: [task('a')] });
    render(<InFlightTaskStrip />);
    fireEvent.click(chips()[0]);
    fireEvent.click(screen.getByTestId('native-task-audit-open'));
    expect(useAppStore.getState().taskAuditId).toBe('a');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('the popover disappears when its task leaves the list', () => {
    resetStore({ currentSessionId: 's1', tasks: [task('a'), task('b')] });
    render(<InFlightTaskStrip />);
    fireEvent.click(chips()[0]);
    act(() => useAppStore.setState({ tasks: [task('b')] }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
