// Schedules and their health.
import { del, enc, get, given, nonEmpty, patch, post } from './request';
import type { RunTarget, Schedule, ScheduleDraft, ScheduleHealth, ScheduleList } from '../records/schedules';

export const schedulesApi = {
  listSchedules(base: string): Promise<ScheduleList> {
    return get<ScheduleList>(base, '/schedules');
  },
  scheduleHealth(base: string): Promise<ScheduleHealth> {
    return get<ScheduleHealth>(base, '/schedules/health');
  },
  createSchedule(base: string, draft: ScheduleDraft): Promise<unknown> {
    return post(base, '/schedules', {
      ...given({
        triggerType: draft.triggerType,
        cronExpr: draft.cronExpr,
        fireAt: draft.fireAt,
        promptText: draft.promptText,
      }),
      ...nonEmpty({ projectId: draft.projectId, sessionId: draft.sessionId, agentId: draft.agentId }),
      enabled: draft.enabled ?? true,
    });
  },
  updateSchedule(base: string, scheduleId: string, change: Partial<Schedule>): Promise<unknown> {
    return patch(base, `/schedules/${enc(scheduleId)}`, change);
  },
  runScheduleNow(base: string, scheduleId: string, target: RunTarget = {}): Promise<Schedule> {
    return post<Schedule>(
      base,
      `/schedules/${enc(scheduleId)}/run-now`,
      nonEmpty({ projectId: target.projectId, sessionId: target.sessionId, agentId: target.agentId }),
    );
  },
  deleteSchedule(base: string, scheduleId: string): Promise<unknown> {
    return del(base, `/schedules/${enc(scheduleId)}`);
  },
};
