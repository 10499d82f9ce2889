// The browser-QA panel's flows: queue a check as a "/browser_qa" message into the chat, and write a
// check's result or failure back as a tool result. The fields live in the store, so they survive closing and
// reopening the panel, and the remount of the page a renewed sign-in brings.
import type { QueryKey } from '@tanstack/react-query';
import { backendApi, describeError, queryRoots } from '../api';
import { openUrl } from '../native';
import { toast, useAppStore, useTexts, type BrowserQaFields } from '../store';
import { composerTexts as T } from '../store/texts';
import { useWrite } from '../shared/useWrite';
import { browserLaunchText, browserReceipt, replayHintPrefix, type BrowserMode } from './composerLogic';

export interface BrowserQaOptions {
  /** The current chat, else the quick-drop chat made current (as a send finds it). */
  obtainSession: () => Promise<string>;
  /** Refreshes the chat's detail and tasks, and the given roots, and waits for them. */
  refreshChat: (sessionId: string, extra?: readonly QueryKey[]) => Promise<unknown>;
  /** A launch went out: the composer's next message carries the browser-QA workpack. */
  onLaunched: () => void;
}

type WriteBackStatus = 'SUCCESS' | 'FAILED';

export function useBrowserQa({ obtainSession, refreshChat, onLaunched }: BrowserQaOptions) {
  const t = useTexts();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const fields = useAppStore((s) => s.browserQa);
  const update = useAppStore((s) => s.patchBrowserQa);

  // Neither launch button is disabled while a launch runs: this write has no busy state, and a second press
  // sends a second check.
  const launched = useWrite({
    again: true,
    send: async ({ mode, sent }: { mode: BrowserMode; sent: BrowserQaFields }) => {
      const id = await obtainSession();
      const { text: launchText, url } = browserLaunchText(sent, mode, window.location.href, t);
      if (mode === 'headed') await openUrl(url).catch(() => undefined);
      const answer = await backendApi.sendQuickMessage(backendUrl, id, {
        text: launchText,
        workPackageKind: 'browser_qa',
        requireConfirmation: mode === 'headed',
        recipientMode: 'ALL',
        chatScope: 'SESSION',
      });
      return { id, launchText, taskId: answer.taskId };
    },
    refresh: ({ id }) => refreshChat(id),
    done: () => onLaunched(),
    success: (_launch, { mode }) => t(mode === 'headed' ? T.queuedHeaded : T.queuedCollect),
    after: ({ launchText, taskId }) => {
      if (!taskId) return;
      try {
        window.localStorage.setItem(
          `${replayHintPrefix}${taskId}`,
          JSON.stringify({ title: launchText, status: 'QUEUED', workPackageKind: 'browser_qa' }),
        );
      } catch {
        // The hint is advisory; nothing reads it back.
      }
    },
    failure: (error) => `${t(T.sendFailed)}${describeError(error)}`,
  });

  const launch = (mode: BrowserMode) => void launched.run({ mode, sent: fields });

  const written = useWrite({
    send: ({ id, status, sent }: { id: string; status: WriteBackStatus; sent: BrowserQaFields }) =>
      backendApi.postSessionToolResult(backendUrl, id, browserReceipt(sent, status, t)),
    refresh: (_answer, { id }) => refreshChat(id, [queryRoots.nativeArtifacts]),
    done: () => update({ summary: '', sources: '', screenshots: '', failure: '' }),
    success: () => t(T.writtenBack),
    failure: () => t(T.writeBackFailed),
  });

  // The chat is found first (a blank form still makes the quick-drop chat current); the write, and with it
  // the busy state, starts only with something to write.
  const writeBack = async (status: WriteBackStatus) => {
    let id: string;
    try {
      id = await obtainSession();
    } catch {
      toast.error(t(T.writeBackFailed));
      return;
    }
    if (fields.summary.trim() === '' && fields.failure.trim() === '') {
      toast.warn(t(T.needFinding));
      return;
    }
    void written.run({ id, status, sent: fields });
  };

  return { fields, update, writingBack: written.busy, launch, writeBack };
}
