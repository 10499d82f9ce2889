// The root layout's subscription to files dropped on the window from the desktop.
import { useEffect } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useAppStore } from '../store';
import { handleNativeDrop } from './dropFlows';
import { listenNativeFileDrop } from './service';

/** Subscribes while mounted, anew on every change of service, project or chat. */
export function useNativeFileDrop(): void {
  const client = useQueryClient();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const projectId = useAppStore((s) => s.currentProjectId);
  const sessionId = useAppStore((s) => s.currentSessionId);

  useEffect(() => {
    const context = { backendUrl, projectId, sessionId };
    let released = false;
    let unsubscribe: (() => void) | null = null;
    listenNativeFileDrop((paths) => {
      void handleNativeDrop(paths, context, client);
    }).then(
      (stop) => {
        // A subscription that ended while it was being set up is released at once.
        if (released) stop();
        else unsubscribe = stop;
      },
      () => undefined,
    );
    return () => {
      released = true;
      unsubscribe?.();
      unsubscribe = null;
    };
  }, [backendUrl, projectId, sessionId, client]);
}

/** The same subscription as a component, for layouts that mount it as an element. */
export function NativeFileDrop() {
  useNativeFileDrop();
  return null;
}
