// Status dot of a task chip.

export function taskStatusDotClass(status: string): string {
  switch (status) {
    case 'RUNNING':
      return 'bg-brand pulse-soft';
    case 'BLOCKED':
    case 'PAUSED':
      return 'bg-warn';
    case 'SUCCESS':
      return 'bg-brand';
    case 'FAILED':
      return 'bg-danger';
    default:
      return 'bg-ink-mute';
  }
}
