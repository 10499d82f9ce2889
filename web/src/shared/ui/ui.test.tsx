import { describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { fireEvent, render, screen } from '@testing-library/react';
import {
  InlineField,
  LabeledSection,
  NoticeBox,
  ScrollStrip,
  SheetDialog,
  StatTile,
  canMove,
  clearSpan,
  focusScrollDelta,
  isTabKey,
  nextTrapStop,
  wheelDistance,
} from './index';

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

describe('ScrollStrip', () => {
  it.each([
    ['a sideways wheel', { deltaX: 30, deltaY: 2, deltaMode: 0 }, 30],
    ['an upright wheel', { deltaX: 0, deltaY: -40, deltaMode: 0 }, -40],
    ['lines', { deltaX: 0, deltaY: 3, deltaMode: 1 }, 48],
    ['a page', { deltaX: 1, deltaY: 0, deltaMode: 2 }, 500],
  ])('wheelDistance: %s', (_name, event, expected) => {
    expect(wheelDistance(event, 500)).toBe(expected);
  });

  it.each([
    [0, 100, -10, false],
    [0, 100, 10, true],
    [100, 100, 10, false],
    [50, 100, -10, true],
    [50, 100, 0, false],
  ])('canMove from %d of %d by %d: %s', (left, max, delta, expected) => {
    expect(canMove(left, max, delta)).toBe(expected);
  });

  function overflowingStrip(onChip: () => void) {
    render(
      <ScrollStrip data-testid="strip">
        <button type="button" onClick={onChip}>
          chip
        </button>
      </ScrollStrip>,
    );
    const strip = screen.getByTestId('strip');
    Object.defineProperty(strip, 'scrollWidth', { configurable: true, value: 600 });
    Object.defineProperty(strip, 'clientWidth', { configurable: true, value: 200 });
    return strip;
  }

  it('clips instead of scrolling natively, and the wheel moves it sideways', () => {
    const strip = overflowingStrip(() => undefined);
    expect(strip.className).toContain('overflow-hidden');
    const wheel = new WheelEvent('wheel', { deltaY: 120, cancelable: true, bubbles: true });
    strip.dispatchEvent(wheel);
    expect(strip.scrollLeft).toBe(120);
    expect(wheel.defaultPrevented).toBe(true);
    // At the start a wheel back is the page's.
    strip.scrollLeft = 0;
    const back = new WheelEvent('wheel', { deltaY: -120, cancelable: true, bubbles: true });
    strip.dispatchEvent(back);
    expect(back.defaultPrevented).toBe(false);
  });

  it('a drag scrolls and its click is dropped; a plain press clicks the chip', () => {
    const onChip = vi.fn();
    const strip = overflowingStrip(onChip);
    const chip = screen.getByText('chip');
    const pointer = (type: string, clientX: number) =>
      fireEvent(chip, new MouseEvent(type, { bubbles: true, clientX, button: 0 }) as unknown as PointerEvent);
    // jsdom has no PointerEvent: mouse events stand in, with the pointer id left undefined on both ends.
    pointer('pointerdown', 300);
    pointer('pointermove', 240);
    pointer('pointerup', 240);
    fireEvent.click(chip);
    expect(strip.scrollLeft).toBe(60);
    expect(onChip).not.toHaveBeenCalled();
    pointer('pointerdown', 240);
    pointer('pointerup', 241);
    fireEvent.click(chip);
    expect(onChip).toHaveBeenCalledTimes(1);
  });
});

describe('SheetDialog', () => {
  function Host({ onCancel }: { onCancel: () => void }) {
    const [open, setOpen] = useState(false);
    return (
      <>
        <button type="button" onClick={() => setOpen(true)}>
          opener
        </button>
        <button type="button">behind</button>
        {open ? (
          <SheetDialog
            labelledBy="d-title"
            testId="dialog"
            onCancel={() => {
              onCancel();
              setOpen(false);
            }}
          >
            <h2 id="d-title">Sure?</h2>
            <button type="button">Cancel</button>
            <button type="button">Confirm</button>
          </SheetDialog>
        ) : null}
      </>
    );
  }

  it('takes the focus, keeps Tab inside, cancels on Escape and gives the focus back', () => {
    const onCancel = vi.fn();
    render(<Host onCancel={onCancel} />);
    const opener = screen.getByText('opener');
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByTestId('dialog');
    expect(dialog.getAttribute('role')).toBe('dialog');
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement).toBe(screen.getByText('Cancel'));
    // From the last control Tab goes round to the first; Shift+Tab from the first to the last.
    screen.getByText('Confirm').focus();
    fireEvent.keyDown(document.activeElement as Element, { key: 'Tab' });
    expect(document.activeElement).toBe(screen.getByText('Cancel'));
    fireEvent.keyDown(document.activeElement as Element, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(screen.getByText('Confirm'));
    fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it.each([
    ['Tab from outside', 'outside', false, 'first'],
    ['Shift+Tab from outside', 'outside', true, 'last'],
    ['Tab from the last', 'last', false, 'first'],
    ['Shift+Tab from the first', 'first', true, 'last'],
    ['Shift+Tab from the root', 'root', true, 'last'],
    ['Tab from the root', 'root', false, 'first'],
    ['Tab in the middle', 'first', false, null],
  ])('nextTrapStop: %s', (_name, from, backwards, expected) => {
    const root = document.createElement('div');
    const first = document.createElement('button');
    const last = document.createElement('button');
    root.append(first, last);
    const outside = document.createElement('button');
    const at = { outside, first, last, root }[from as 'outside' | 'first' | 'last' | 'root'];
    const stop = nextTrapStop([first, last], at, backwards, root);
    expect(stop).toBe(expected === null ? null : { first, last }[expected as 'first' | 'last']);
  });
});

describe('focus in view above sticky bars', () => {
  it.each([
    ['clear already', { top: 100, bottom: 130 }, { top: 50, bottom: 400 }, 0],
    ['under the bottom bar', { top: 380, bottom: 410 }, { top: 50, bottom: 350 }, 68],
    ['under the top bar', { top: 40, bottom: 70 }, { top: 60, bottom: 400 }, -28],
    ['taller than the span', { top: 100, bottom: 600 }, { top: 50, bottom: 350 }, 42],
  ])('focusScrollDelta: %s', (_name, target, clear, expected) => {
    expect(focusScrollDelta(target, clear)).toBe(expected);
  });

  it('clearSpan leaves out the bars at the top and the bottom edge only', () => {
    const box = { top: 0, bottom: 500 };
    expect(
      clearSpan(box, [
        { top: 0, bottom: 40 },
        { top: 440, bottom: 500 },
        { top: 200, bottom: 220 },
        { top: 600, bottom: 640 },
      ]),
    ).toEqual({ top: 40, bottom: 440 });
  });
});

describe('isTabKey', () => {
  it.each([
    ['Tab', { key: 'Tab', code: 'Tab', keyCode: 9 }, true],
    ["WebKitGTK's Shift+Tab", { key: 'Unidentified', code: 'Tab', keyCode: 9 }, true],
    ['a letter', { key: 'a', code: 'KeyA', keyCode: 65 }, false],
    ['another unnamed key', { key: 'Unidentified', code: '', keyCode: 0 }, false],
  ])('%s', (_name, event, expected) => {
    expect(isTabKey(event)).toBe(expected);
  });
});
