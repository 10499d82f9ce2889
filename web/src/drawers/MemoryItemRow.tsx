// One memory item of the memory drawer: badges, title, summary, source and date, tags, Delete.
import type { MemoryItem } from '../api';
import { memoryDrawerTexts as T, useTexts } from '../store';
import { dotted, localDate } from './format';

const maxTags = 4;

function tagText(tag: unknown): string {
  return typeof tag === 'string' || typeof tag === 'number' ? String(tag) : '';
}

export interface MemoryItemRowProps {
  item: MemoryItem;
  deleteDisabled: boolean;
  onDelete: (item: MemoryItem) => void;
}

export function MemoryItemRow({ item, deleteDisabled, onDelete }: MemoryItemRowProps) {
  const t = useTexts();
  const tags = item.tags
    .slice(0, maxTags)
    .map(tagText)
    .filter((tag) => tag !== '');
  return (
    <li data-testid="native-memory-item" className="rounded-lg border border-line bg-surface p-3">
      <div className="flex flex-wrap items-center gap-1 text-[10px] font-semibold">
        <span className="rounded bg-brand-tint px-1.5 py-0.5 text-brand-dark dark:text-brand">{item.type}</span>
        <span className="rounded bg-surface-soft px-1.5 py-0.5 text-ink-mute">{item.visibility}</span>
        {item.pinned ? <span className="rounded bg-warn/15 px-1.5 py-0.5 text-warn">{t(T.pinnedBadge)}</span> : null}
      </div>
      <div className="mt-1.5 line-clamp-2 break-words text-sm font-semibold">{item.title}</div>
      {item.summary ? <div className="mt-1 line-clamp-3 break-words text-xs text-ink-soft">{item.summary}</div> : null}
      <div className="mt-1.5 text-[11px] text-ink-mute">
        {dotted(item.source, localDate(item.updatedAt || item.createdAt))}
      </div>
      <div className="mt-1.5 flex items-end justify-between gap-2">
        <div className="flex min-w-0 flex-wrap gap-1 text-[11px] text-ink-mute">
          {tags.map((tag, index) => (
            <span key={`${index}-${tag}`} className="break-all">
              #{tag}
            </span>
          ))}
        </div>
        <button
          type="button"
          className="shrink-0 rounded px-2 py-1 text-xs font-medium text-danger hover:bg-danger/10 disabled:opacity-50"
          disabled={deleteDisabled}
          onClick={() => onDelete(item)}
        >
          {t(T.delete)}
        </button>
      </div>
    </li>
  );
}
