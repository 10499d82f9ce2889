// What each row of the message menu does. Store values are read when a row acts, so the rows of
// the thread never subscribe to the store.
import type { QueryClient, QueryKey } from '@tanstack/react-query';
import {
  agentQueries,
  backendApi,
  invalidateRoots,
  queryRoots,
  sessionQueries,
  type ChatMessage,
  type SessionType,
} from '../api';
import { textFor, toast, useAppStore } from '../store';
import { messageMenuTexts as T, sourceRequested, trainingTexts } from '../store/texts';
import { applyTraining, type TrainingAction } from '../shared/agentTraining';
import {
  cardTaskId,
  trainingAgentId,
  trainingAgentKey,
  trainingAgentName,
  type MessageMenuAction,
  type SourceActionId,
} from './messageMenuRows';

export interface MessageMenuTarget {
  msg: ChatMessage;
  chatScope?: SessionType;
  directAgentId?: string;
  directAgentName?: string;
  onReply?: (msg: ChatMessage) => void;
  onDelete?: (msg: ChatMessage) => void;
}

/** Refetches what a menu action may have changed in the open chat and the project's memory. */
export async function refreshAfterAction(client: QueryClient): Promise<void> {
  const { backendUrl, currentSessionId, currentProjectId } = useAppStore.getState();
  const keys: QueryKey[] = [];
  if (currentSessionId) {
    keys.push(
      sessionQueries.detail(backendUrl, currentSessionId).queryKey,
      sessionQueries.tasks(backendUrl, currentSessionId).queryKey,
      agentQueries.board(backendUrl, currentSessionId).queryKey,
    );
  }
  if (currentProjectId) keys.push(queryRoots.nativeMemoryItems);
  await invalidateRoots(client, ...keys);
}

async function train(action: TrainingAction, target: MessageMenuTarget, client: QueryClient): Promise<void> {
  const { backendUrl, currentSessionId, locale } = useAppStore.getState();
  const pick = (entry: { en: string; zh: string }) => textFor(entry, locale);
  const { msg } = target;
  if (!currentSessionId || msg.text.trim() === '') {
    toast.info(pick(T.needsLiveSession));
    return;
  }
  const name = trainingAgentName(target, pick(T.thisAi));
  const agentId = trainingAgentId(target);
  await backendApi.updateSessionMemory(backendUrl, currentSessionId, (doc) =>
    applyTraining(
      doc,
      { action, agentKey: trainingAgentKey(target), agentId, agentName: name, messageId: msg.id, text: msg.text },
      locale,
    ),
  );
  const texts = trainingTexts(action, name);
  try {
    await backendApi.postSessionToolResult(backendUrl, currentSessionId, {
      title: pick(texts.title),
      text: pick(texts.text),
      workPackageKind: 'memory_training',
      ...(agentId ? { sessionAgentId: agentId } : {}),
      targetAgentName: name,
      ...(target.chatScope ? { chatScope: target.chatScope } : {}),
      toolName: 'varnu-agent-memory-domain',
      source: 'varnu-agent-memory-domain',
      status: 'SUCCESS',
    });
  } catch {
    // The record is written; a missing receipt in the chat is not worth an error.
  }
  await refreshAfterAction(client);
  toast.success(pick(texts.toast));
}

async function remember(target: MessageMenuTarget, client: QueryClient): Promise<void> {
  const { backendUrl, currentSessionId, currentProjectId, locale } = useAppStore.getState();
  const pick = (entry: { en: string; zh: string }) => textFor(entry, locale);
  const { msg } = target;
  if (
    target.chatScope === 'DIRECT' &&
    currentSessionId &&
    (target.directAgentId || target.directAgentName) &&
    msg.text.trim() !== ''
  ) {
    await train('remember', target, client);
    return;
  }
  if (!currentProjectId) {
    toast.error(pick(T.openProjectFirst));
    return;
  }
  await backendApi.messageAction(backendUrl, msg.id, 'write-memory', {
    projectId: currentProjectId,
    sessionId: currentSessionId,
    agentId: msg.agentId,
    agentName: target.directAgentName,
    text: msg.text,
    scope: 'PROJECT',
  });
  await refreshAfterAction(client);
  toast.success(pick(T.savedAsMemory));
}

const followUps = {
  plan: { action: 'advance', intent: 'turn_into_plan', done: T.planQueued },
  confirm: { action: 'handle-block', intent: 'needs_confirmation', done: T.confirmQueued },
} as const;

/** Runs one row's action; throws what the service refused so the menu can say so and stay open. */
export async function runMessageMenuAction(
  id: MessageMenuAction,
  target: MessageMenuTarget,
  client: QueryClient,
): Promise<void> {
  const { backendUrl, currentSessionId, currentProjectId, locale, setTaskAuditId } = useAppStore.getState();
  const pick = (entry: { en: string; zh: string }) => textFor(entry, locale);
  const { msg } = target;
  switch (id) {
    case 'reply':
      target.onReply?.(msg);
      return;
    case 'forward':
      toast.info(pick(T.forwardComing));
      return;
    case 'copy':
      // Handled in the press itself (clipboard access needs the user's gesture).
      return;
    case 'remember':
      await remember(target, client);
      return;
    case 'correct':
    case 'forget':
      await train(id, target, client);
      return;
    case 'plan':
    case 'confirm': {
      if (!currentSessionId) {
        toast.error(pick(T.openChatFirst));
        return;
      }
      const shape = followUps[id];
      await backendApi.messageAction(backendUrl, msg.id, shape.action, {
        sessionId: currentSessionId,
        text: msg.text,
        intent: shape.intent,
      });
      await refreshAfterAction(client);
      toast.success(pick(shape.done));
      return;
    }
    case 'continue':
      if (!currentSessionId || msg.text.trim() === '') {
        toast.info(pick(T.needsLiveSession));
        return;
      }
      await backendApi.messageAction(backendUrl, msg.id, 'continue-training', {
        sessionId: currentSessionId,
        text: msg.text,
      });
      await refreshAfterAction(client);
      toast.info(pick(T.continuing));
      return;
    case 'replay': {
      const taskId = cardTaskId(msg);
      if (taskId) setTaskAuditId(taskId);
      return;
    }
    case 'delete':
      target.onDelete?.(msg);
      return;
    case 'sep_source':
      return;
    default: {
      const card = msg.card;
      if (card?.type !== 'SOURCE') return;
      const action: SourceActionId = id;
      await backendApi.sourceAction(backendUrl, card.sourceId, action, {
        sessionId: currentSessionId,
        projectId: currentProjectId,
        title: card.sourceTitle,
        url: card.sourceUrl,
      });
      await refreshAfterAction(client);
      toast.info(pick(sourceRequested(action)));
    }
  }
}
