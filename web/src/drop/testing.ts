// Doubles shared by the drop tests: the service facade and the native bridge, with a drop-event hub.
import { vi } from 'vitest';

export type DropListener = (paths: string[]) => void;

export function makeDropDoubles() {
  const listeners = new Set<DropListener>();
  const api = { workspaceHome: vi.fn(), uploadArtifactFile: vi.fn() };
  const native = {
    uploadDrop: vi.fn(),
    captureScreenshot: vi.fn(),
    unsubscribes: [] as ReturnType<typeof vi.fn>[],
    listenNativeFileDrop: vi.fn(async (listener: DropListener): Promise<() => void> => {
      listeners.add(listener);
      const stop = vi.fn(() => {
        listeners.delete(listener);
      });
      native.unsubscribes.push(stop);
      return stop;
    }),
    /** Delivers one drop to every subscription still held. */
    drop(paths: string[]) {
      [...listeners].forEach((listener) => listener(paths));
    },
    listenerCount: () => listeners.size,
    reset() {
      listeners.clear();
      native.unsubscribes.length = 0;
      native.uploadDrop.mockReset();
      native.captureScreenshot.mockReset();
      native.listenNativeFileDrop.mockClear();
      api.workspaceHome.mockReset();
      api.uploadArtifactFile.mockReset();
    },
  };
  return { api, native };
}
