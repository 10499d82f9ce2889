// Action approvals of the first project, and the decision on one.
import { apiRequest } from '../core';
import { bindService, enc, itemsOf, get, fetchProjects, type ServiceAt } from './request';
import type { ActionApproval } from '../records/approvals';

export const approvalsApi = {
  async listApprovals(base: ServiceAt): Promise<ActionApproval[]> {
    const to = bindService(base);
    const projects = await fetchProjects(to);
    const first = projects[0];
    if (!first) return [];
    return itemsOf<ActionApproval>(await get(to, `/workspace/projects/${enc(String(first.id))}/action-approvals`));
  },
  decideApproval(base: string, approvalId: string, decision: 'approve' | 'reject'): Promise<unknown> {
    return apiRequest(base, `/workspace/action-approvals/${enc(approvalId)}/${decision}`, { method: 'POST' });
  },
};
