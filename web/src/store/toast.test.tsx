import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeToastId, toast, ToastProvider, useToast, useToastRegistration, type ToastApi } from './toast';

let api: ToastApi | null = null;
function Capture() {
  api = useToast();
  return null;
}
function CaptureAndRegister() {
  api = useToast();
  useToastRegistration();
  return null;
}
function Registrar() {
  useToastRegistration();
  return null;
}

beforeEach(() => {
  vi.useFakeTimers();
  api = null;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const shown = () =>
  screen.queryAllByTestId('native-toast').map((node) => `${node.getAttribute('data-tone')}:${node.textContent}`);

describe('toasts', () => {
  it('makes ids of the fixed shape', () => {
    expect(makeToastId(1700000000000)).toMatch(/^t_1700000000000_[0-9a-z]{4}$/);
  });

  it('stacks oldest first and removes each 3.2 s after its own start', () => {
    render(
      <ToastProvider>
        <Capture />
      </ToastProvider>,
    );
    act(() => api!.info('one'));
    act(() => vi.advanceTimersByTime(1000));
    act(() => {
      api!.error('two');
      api!.success('two');
    });
    expect(shown()).toEqual(['info:one', 'error:two', 'success:two']);
    act(() => vi.advanceTimersByTime(2199));
    expect(shown()).toHaveLength(3);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual(['error:two', 'success:two']);
    act(() => vi.advanceTimersByTime(999));
    expect(shown()).toHaveLength(2);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual([]);
  });

  it('does nothing without a provider', () => {
    render(<Capture />);
    expect(() => api!.warn('lost')).not.toThrow();
    expect(shown()).toEqual([]);
  });

  it('forwards the module facade to the last registration, which outlives its component', () => {
    const { unmount } = render(
      <ToastProvider>
        <Registrar />
      </ToastProvider>,
    );
    act(() => toast.warn('from outside'));
    expect(shown()).toEqual(['warn:from outside']);
    unmount();
    const second = render(
      <ToastProvider>
        <CaptureAndRegister />
      </ToastProvider>,
    );
    act(() => toast.success('to the second'));
    expect(shown()).toEqual(['success:to the second']);
    second.unmount();
  });
});
