// Action approvals of the first project, and the decision on one.
import { apiRequest } from '../core';
import { enc, itemsOf, get, fetchProjects } from './request';
import type { ActionApproval } from '../records/approvals';

export const approvalsApi = {
  async listApprovals(base: string): Promise<ActionApproval[]> {
    const projects = await fetchProjects(base);
    const first = projects[0];
    if (!first) return [];
    return itemsOf<ActionApproval>(await get(base, `/workspace/projects/${enc(String(first.id))}/action-approvals`));
  },
  decideApproval(base: string, approvalId: string, decision: 'approve' | 'reject'): Promise<unknown> {
    return apiRequest(base, `/workspace/action-approvals/${enc(approvalId)}/${decision}`, { method: 'POST' });
  },
};
