// Home: reports, the overview, notifications and reminders (from pending approvals) and usage.
import { normalizeTaskStatus, nowIso } from '../mappers';
import { isObject, field, get, orEmptyList } from './request';
import type { NeuralOverview, NotificationItem, Reminder, ReportItem, UsageSummary } from '../records/home';
import type { ServiceTask } from '../records/tasks';
import { approvalsApi } from './approvals';

export const homeApi = {
  async reports(base: string): Promise<ReportItem[]> {
    const recent = field(await get(base, '/workspace/home'), 'recentTasks');
    const tasks = Array.isArray(recent) ? (recent as ServiceTask[]) : [];
    return tasks.map((task) => ({
      id: task.id as string,
      taskId: task.id as string,
      title: task.title || 'Task update',
      summary: task.outputText || task.inputText || task.status || '',
      createdAt: task.finishedAt || task.updatedAt || task.createdAt || nowIso(),
    }));
  },
  async neuralOverview(base: string): Promise<NeuralOverview> {
    const recent = field(await get(base, '/workspace/home'), 'recentTasks');
    const tasks = Array.isArray(recent) ? (recent as ServiceTask[]) : [];
    const overview: NeuralOverview = {
      unreadSignals: tasks.filter((task) => normalizeTaskStatus(task.status) === 'RUNNING').length,
      signalsToday: tasks.length,
      pulseMemoryCount: 0,
    };
    const pulse = tasks[0]?.title;
    if (pulse) overview.bossPulse = pulse;
    return overview;
  },
  async notifications(base: string): Promise<NotificationItem[]> {
    const approvals = await orEmptyList(approvalsApi.listApprovals(base));
    return approvals
      .filter((approval) => approval.status === 'PENDING')
      .map((approval) => ({
        id: approval.id as string,
        title: approval.summary || 'Approval needed',
        body: approval.context,
        read: false as const,
        createdAt: approval.createdAt,
        kind: 'APPROVAL' as const,
      }));
  },
  async reminders(base: string): Promise<Reminder[]> {
    const approvals = await orEmptyList(approvalsApi.listApprovals(base));
    const count = approvals.filter((approval) => approval.status === 'PENDING').length;
    if (count === 0) return [];
    return [
      {
        id: 'pending-approvals',
        kind: 'PENDING',
        message: `${count} approval${count === 1 ? '' : 's'} waiting`,
        count,
      },
    ];
  },
  async usageSummary(base: string): Promise<UsageSummary> {
    // Usage is a nicety: an unreachable summary shows as zero.
    const answer: unknown = await get(base, '/workspace/usage/summary').catch(() => null);
    const tokens = isObject(answer) ? Number(answer.monthTokens) : 0;
    return { tokensMonth: Number.isFinite(tokens) && tokens ? tokens : 0 };
  },
};
