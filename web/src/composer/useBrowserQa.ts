// The browser-QA panel's two flows: queue a check as a "/browser_qa" message into the chat, and write a
// check's result or failure back as a tool result. The fields live in the store, so they survive closing and
// reopening the panel, and the remount of the page a renewed sign-in brings.
import { useState } from 'react';
import type { QueryKey } from '@tanstack/react-query';
import { backendApi, describeError, queryRoots } from '../api';
import { openUrl } from '../native';
import { toast, useAppStore, useTexts } from '../store';
import { composerTexts as T } from '../store/texts';
import { browserLaunchText, browserReceipt, replayHintPrefix, type BrowserMode } from './composerLogic';

export interface BrowserQaOptions {
  /** The current chat, else the quick-drop chat made current (as a send finds it). */
  obtainSession: () => Promise<string>;
  /** Refreshes the chat's detail and tasks, and the given roots, and waits for them. */
  refreshChat: (sessionId: string, extra?: readonly QueryKey[]) => Promise<unknown>;
  /** A launch went out: the composer's next message carries the browser-QA workpack. */
  onLaunched: () => void;
}

export function useBrowserQa({ obtainSession, refreshChat, onLaunched }: BrowserQaOptions) {
  const t = useTexts();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const fields = useAppStore((s) => s.browserQa);
  const update = useAppStore((s) => s.patchBrowserQa);
  const [writingBack, setWritingBack] = useState(false);

  const launch = async (mode: BrowserMode) => {
    try {
      const id = await obtainSession();
      const { text: launchText, url } = browserLaunchText(fields, mode, window.location.href, t);
      if (mode === 'headed') await openUrl(url).catch(() => undefined);
      const answer = await backendApi.sendQuickMessage(backendUrl, id, {
        text: launchText,
        workPackageKind: 'browser_qa',
        requireConfirmation: mode === 'headed',
        recipientMode: 'ALL',
        chatScope: 'SESSION',
      });
      await refreshChat(id);
      onLaunched();
      toast.success(t(mode === 'headed' ? T.queuedHeaded : T.queuedCollect));
      if (answer.taskId) {
        try {
          window.localStorage.setItem(
            `${replayHintPrefix}${answer.taskId}`,
            JSON.stringify({ title: launchText, status: 'QUEUED', workPackageKind: 'browser_qa' }),
          );
        } catch {
          // The hint is advisory; nothing reads it back.
        }
      }
    } catch (error) {
      toast.error(`${t(T.sendFailed)}${describeError(error)}`);
    }
  };

  const writeBack = async (status: 'SUCCESS' | 'FAILED') => {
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
    setWritingBack(true);
    try {
      await backendApi.postSessionToolResult(backendUrl, id, browserReceipt(fields, status, t));
      await refreshChat(id, [queryRoots.nativeArtifacts]);
      update({ summary: '', sources: '', screenshots: '', failure: '' });
      toast.success(t(T.writtenBack));
    } catch {
      toast.error(t(T.writeBackFailed));
    } finally {
      setWritingBack(false);
    }
  };

  return { fields, update, writingBack, launch, writeBack };
}
