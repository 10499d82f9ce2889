// Size text and icons of drop-tray items.
import type { DropItemKind } from '../store';

export const dropKindIcons: Record<DropItemKind, string> = {
  file: '📄',
  image: '🖼',
  url: '🔗',
  text: '✎',
  voice: '🎙',
  screenshot: '📸',
};

export function dropKindIcon(kind: string): string {
  return (dropKindIcons as Record<string, string>)[kind] ?? '·';
}

/** "n B", "x.y KB" or "x.y MB"; the empty text when the size is missing (0 is not missing). */
export function formatFileSize(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes)) return '';
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}
