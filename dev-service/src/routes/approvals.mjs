// A project's action approvals and the decision on one.
import { HttpError, clone, notFound, nowIso } from '../http-util.mjs';
import { list } from './views.mjs';
import { mustProject } from './lookups.mjs';

export function register(router, { state }) {
  router.get('/workspace/projects/:projectId/action-approvals', ({ params }) => {
    mustProject(state, params.projectId);
    return list(state.approvals.filter((a) => a.projectId === params.projectId).map(clone));
  });
  router.post('/workspace/action-approvals/:approvalId/:decision', ({ params }) => {
    const approval = state.approvals.find((a) => a.id === params.approvalId);
    if (!approval) throw notFound('APPROVAL_NOT_FOUND', `No approval ${params.approvalId}`);
    const status = { approve: 'APPROVED', reject: 'REJECTED' }[params.decision];
    if (!status) throw notFound('NOT_FOUND', `No decision ${params.decision}`);
    if (approval.status !== 'PENDING') {
      throw new HttpError(409, 'APPROVAL_ALREADY_DECIDED', `The approval is already ${approval.status}`);
    }
    approval.status = status;
    approval.decidedAt = nowIso();
    for (const events of Object.values(state.events)) {
      for (const e of events) {
        const pid = e.approvalId ?? e.payload?.approvalId ?? e.payload?.approval_id;
        if (pid === approval.id) e.payload = { ...e.payload, status };
      }
    }
    const task = approval.taskId ? state.findTask(approval.taskId) : undefined;
    if (task && String(task.status).toUpperCase() === 'WAITING_APPROVAL') {
      task.status = status === 'APPROVED' ? 'RUNNING' : 'CANCELLED';
      if (status === 'REJECTED') task.cancelledAt = nowIso();
      task.updatedAt = nowIso();
    }
    if (approval.sessionId && state.findSession(approval.sessionId)) {
      state.addEvent(approval.sessionId, {
        eventType: 'APPROVAL_DECIDED',
        title: `${approval.summary}: ${status.toLowerCase()}`,
        payload: { decidedApprovalId: approval.id, status },
      });
    }
    return clone(approval);
  });
}
