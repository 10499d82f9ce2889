// What the discover tiles count and where they lead, from the page's query answers.
import type { ActionApproval, ReportItem, SessionAgent, Task } from '../../api';

const movingStatuses = new Set(['RUNNING', 'QUEUED', 'BLOCKED', 'PAUSED']);

export function liveAgents(board: SessionAgent[]): SessionAgent[] {
  return board.filter((agent) => agent.state !== 'idle');
}

export function waitingApprovals(approvals: ActionApproval[]): ActionApproval[] {
  return approvals.filter((approval) => approval.status === 'PENDING');
}

export function movingTasks(tasks: Task[]): Task[] {
  return tasks.filter((task) => movingStatuses.has(String(task.status).toUpperCase()));
}

/** Where a tile press goes: the task audit of a task, a drawer, or a route. */
export type TileTarget = { audit: string } | { drawer: 'memory' | 'artifacts' | 'neural' } | { route: string };

export function approvalsTarget(waiting: ActionApproval[]): TileTarget {
  const withTask = waiting.find((approval) => Boolean(approval.taskId));
  return withTask?.taskId ? { audit: withTask.taskId } : { route: '/approvals' };
}

export function reportTarget(report: ReportItem | undefined): TileTarget {
  return report?.taskId ? { audit: report.taskId } : { drawer: 'neural' };
}

export function tasksTarget(latest: Task | undefined): TileTarget {
  return latest ? { audit: latest.id } : { route: '/chats' };
}
