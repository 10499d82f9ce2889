// The drop tray: every item of the store, newest first, with its upload state.
import { useAppStore, useTexts, type DropItem, type TextOf } from '../store';
import { dropKindIcon, formatFileSize } from './format';
import { dropTexts as T } from '../store/texts';

function statusText(item: DropItem, t: TextOf): string {
  const size = formatFileSize(item.size);
  const state = item.status === 'uploading' ? t(T.uploading) : item.status === 'failed' ? t(T.failed) : '✓';
  return size ? `${size} ${state}` : state;
}

export function DropTray() {
  const items = useAppStore((s) => s.items);
  const t = useTexts();
  const removeItem = useAppStore((s) => s.removeItem);
  const clearItems = useAppStore((s) => s.clearItems);
  if (items.length === 0) return null;
  return (
    <section aria-label={t(T.trayLabel)} data-testid="native-drop-tray" className="mx-3 mb-2">
      <div className="mb-1 flex items-center justify-between text-[10px] font-semibold uppercase text-ink-mute">
        <span>{`${t(T.trayHeader)}${items.length}`}</span>
        <button type="button" aria-label={t(T.clearName)} onClick={clearItems} className="hover:text-ink">
          {t(T.clear)}
        </button>
      </div>
      <ul className="flex flex-wrap gap-2">
        {items.map((item) => (
          <li
            key={item.id}
            data-testid="native-drop-item"
            data-name={item.name}
            data-status={item.status}
            className="flex max-w-[260px] items-center gap-2 rounded-lg border border-line bg-surface px-2 py-1"
          >
            <span aria-hidden="true">{dropKindIcon(item.kind)}</span>
            <span className="min-w-0 flex-1">
              <span className="block truncate text-xs font-semibold text-ink">{item.name}</span>
              <span
                data-testid="native-drop-status"
                className={`block text-[10px] ${item.status === 'failed' ? 'text-danger' : 'text-ink-mute'}`}
              >
                {statusText(item, t)}
              </span>
            </span>
            <button
              type="button"
              aria-label={`${t(T.removePrefix)}${item.name}`}
              title={t(T.removeTip)}
              onClick={() => removeItem(item.id)}
              className="text-ink-mute hover:text-ink"
            >
              ×
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
