// Stand-in for the task audit drawer: shown while the store names a task, with its title only.
import { useAppStore } from '../store/appStore';
import { useTextPicker } from '../store/text';

export function TaskAuditDrawer() {
  const taskAuditId = useAppStore((s) => s.taskAuditId);
  const setTaskAuditId = useAppStore((s) => s.setTaskAuditId);
  const t = useTextPicker();
  if (!taskAuditId) return null;
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-labelledby="native-task-audit-title"
      data-testid="native-task-audit-drawer"
      className="fixed bottom-0 right-0 top-9 z-[110] flex w-[min(480px,100vw)] flex-col bg-surface shadow-lg"
    >
      <header className="flex items-center justify-between border-b border-surface-soft px-5 py-4">
        <h2 id="native-task-audit-title" className="font-bold">
          {t('Task audit', '任务审计')}
        </h2>
        <button
          type="button"
          className="h-8 w-8 rounded-md"
          aria-label={t('Close panel', '关闭面板')}
          onClick={() => setTaskAuditId(null)}
        >
          ×
        </button>
      </header>
    </div>
  );
}
