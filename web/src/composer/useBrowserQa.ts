// The browser-QA panel's flows: queue a check as a "/browser_qa" message into the chat, and write a
// check's result or failure back as a tool result. The fields live in the store, so they survive closing and
// reopening the panel, and the remount of the page a renewed sign-in brings. Each answer changes only what its
// press sent: a write-back empties the fields still holding what it wrote, a launch sets the workpack only while
// its chat is still the open one.
import type { QueryKey } from '@tanstack/react-query';
import { accountScope, backendApi, describeError, isAccountEnded, queryRoots, type AccountScope } from '../api';
import { openUrl } from '../native';
import { toast, useAppStore, useTexts, type BrowserQaFields } from '../store';
import { composerTexts as T } from '../store/texts';
import { storeReplayHint } from '../shared/accountStorage';
import { useWrite } from '../shared/useWrite';
import { browserLaunchText, browserReceipt, writtenBackFields, type BrowserMode } from './composerLogic';

export interface BrowserQaOptions {
  /** The current chat, else the quick-drop chat made current (as a send finds it), for the account of `scope`. */
  obtainSession: (scope?: AccountScope) => Promise<string>;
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
    send: async ({ mode, sent }: { mode: BrowserMode; sent: BrowserQaFields }, scope) => {
      const id = await obtainSession(scope);
      const { text: launchText, url } = browserLaunchText(sent, mode, window.location.href, t);
      if (mode === 'headed') await scope.guard(openUrl(url).catch(() => undefined));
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
    done: ({ id }) => {
      if (useAppStore.getState().currentSessionId === id) onLaunched();
    },
    success: (_launch, { mode }) => t(mode === 'headed' ? T.queuedHeaded : T.queuedCollect),
    after: ({ launchText, taskId }) => {
      if (taskId) storeReplayHint(taskId, { title: launchText, status: 'QUEUED', workPackageKind: 'browser_qa' });
    },
    failure: (error) => `${t(T.sendFailed)}${describeError(error)}`,
  });

  const launch = (mode: BrowserMode) => void launched.run({ mode, sent: fields });

  const written = useWrite({
    send: ({ id, status, sent }: { id: string; status: WriteBackStatus; sent: BrowserQaFields }) =>
      backendApi.postSessionToolResult(backendUrl, id, browserReceipt(sent, status, t)),
    refresh: (_answer, { id }) => refreshChat(id, [queryRoots.nativeArtifacts]),
    done: (_answer, { sent }) => update(writtenBackFields(useAppStore.getState().browserQa, sent)),
    success: () => t(T.writtenBack),
    failure: () => t(T.writeBackFailed),
  });

  // The chat is found first (a blank form still makes the quick-drop chat current); the write, and with it
  // the busy state, starts only with something to write.
  const writeBack = async (status: WriteBackStatus) => {
    const sent = fields;
    let id: string;
    try {
      id = await obtainSession(accountScope());
    } catch (error) {
      // An account that signed out meanwhile hears nothing more of it.
      if (!isAccountEnded(error)) toast.error(t(T.writeBackFailed));
      return;
    }
    if (sent.summary.trim() === '' && sent.failure.trim() === '') {
      toast.warn(t(T.needFinding));
      return;
    }
    void written.run({ id, status, sent });
  };

  return { fields, update, writingBack: written.busy, launch, writeBack };
}
