// An action approval, handed to views as it comes.

export interface ActionApproval {
  id?: string;
  status?: string;
  summary?: string;
  context?: unknown;
  createdAt?: string;
  taskId?: string;
  riskLevel?: string;
  agentName?: string;
  professionLabel?: string;
}
