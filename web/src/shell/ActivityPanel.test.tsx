import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { useAppStore } from '../store/appStore';
import { ActivityPanel } from './ActivityPanel';
import { resetStore } from '../testing';

let opened: unknown[][];
beforeEach(() => {
  opened = [];
  vi.stubGlobal('open', (...args: unknown[]) => {
    opened.push(args);
    return null;
  });
});
afterEach(() => vi.unstubAllGlobals());

const at = '2026-01-02T15:04:00.000Z';

describe('ActivityPanel', () => {
  it('renders nothing while closed and the empty text while open without entries', () => {
    resetStore({ activityOpen: false });
    const { container } = render(<ActivityPanel />);
    expect(container.innerHTML).toBe('');
    act(() => useAppStore.setState({ activityOpen: true }));
    expect(
      screen.getByText('No AI replies yet. Drop something and replies will appear here.', { exact: false }),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Hide recent activity' }));
    expect(useAppStore.getState().activityOpen).toBe(false);
  });

  it('lists outputs and replies; links open through the opener, the footer on the normalised base', async () => {
    resetStore({
      activityOpen: true,
      backendUrl: ' http://127.0.0.1:7001/ ',
      outputs: [
        { id: 'o1', title: 'Plan', type: '', downloadUrl: 'https://files.example.test/plan', receivedAt: at },
        { id: 'o2', title: 'Draft', type: 'sheet', downloadUrl: '', receivedAt: at },
      ],
      replies: [{ id: 'r1', agentName: 'nova', text: 'line one\nline two', streaming: true, receivedAt: at }],
    });
    render(<ActivityPanel />);
    expect(screen.getByRole('region', { name: 'Recent activity' }).textContent).toContain('Activity · 3');
    const withLink = screen.getByRole('button', { name: 'Open output Plan' });
    expect(withLink.textContent).toContain('document ·');
    expect(
      (screen.getByRole('button', { name: 'Output Draft has no download link' }) as HTMLButtonElement).disabled,
    ).toBe(true);
    const reply = screen.getByRole('article');
    expect(reply.textContent).toContain('N');
    expect(reply.textContent).toContain('typing');
    expect(reply.querySelector('p')?.textContent).toBe('line one\nline two');
    fireEvent.click(withLink);
    fireEvent.click(screen.getByRole('button', { name: 'Open full conversation in web' }));
    await Promise.resolve();
    expect(opened.map((args) => args[0])).toEqual([
      'https://files.example.test/plan',
      'http://127.0.0.1:7001/workspace',
    ]);
    expect(opened.every((args) => String(args[2]).includes('noopener'))).toBe(true);
  });

  it('a download address outside the open pattern opens nothing', async () => {
    resetStore({
      activityOpen: true,
      outputs: [{ id: 'o1', title: 'Bad', type: 'doc', downloadUrl: 'javascript:alert(1)', receivedAt: at }],
    });
    render(<ActivityPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Open output Bad' }));
    await new Promise((r) => setTimeout(r, 0));
    expect(opened).toEqual([]);
  });
});
