// Home: reports, the overview, notifications, reminders and usage.

export interface ReportItem {
  id: string;
  taskId: string;
  title: string;
  summary: string;
  createdAt: string;
}
export interface NeuralOverview {
  bossPulse?: string;
  unreadSignals: number;
  signalsToday: number;
  pulseMemoryCount: number;
}
export interface NotificationItem {
  id: string;
  title: string;
  body: unknown;
  read: false;
  createdAt: unknown;
  kind: 'APPROVAL';
}
export interface Reminder {
  id: 'pending-approvals';
  kind: 'PENDING';
  message: string;
  count: number;
}
export interface UsageSummary {
  tokensMonth: number;
}
