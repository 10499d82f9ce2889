// Stand-in for a drawer whose body comes with a later change: closed it renders nothing, open it
// shows its title and a close button.
import type { DrawerKey } from '../store/types';
import { useAppStore } from '../store/appStore';
import { useTextPicker } from '../store/text';

export interface DrawerPlaceholderProps {
  drawerKey: DrawerKey;
  title: string;
  titleZh: string;
}

export function DrawerPlaceholder({ drawerKey, title, titleZh }: DrawerPlaceholderProps) {
  const open = useAppStore((s) => s.openDrawer === drawerKey);
  const setOpenDrawer = useAppStore((s) => s.setOpenDrawer);
  const t = useTextPicker();
  if (!open) return null;
  const headingId = `native-${drawerKey}-drawer-title`;
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-labelledby={headingId}
      data-testid={`native-${drawerKey}-drawer-shell`}
      className="fixed bottom-0 right-0 top-9 z-[110] flex w-[min(380px,100vw)] flex-col bg-surface shadow-lg"
    >
      <header className="flex items-center justify-between border-b border-surface-soft px-5 py-4">
        <h2 id={headingId} className="font-bold">
          {t(title, titleZh)}
        </h2>
        <button
          type="button"
          className="h-8 w-8 rounded-md"
          aria-label={t('Close panel', '关闭面板')}
          title={t('Close panel', '关闭面板')}
          onClick={() => setOpenDrawer(null)}
        >
          ×
        </button>
      </header>
    </div>
  );
}
