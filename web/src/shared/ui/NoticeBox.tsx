// A rounded, centred notice for a drawer's or page's loading, failure, empty and open-a-chat states.
export interface NoticeBoxProps {
  text: string;
  danger?: boolean;
}

export function NoticeBox({ text, danger = false }: NoticeBoxProps) {
  const tone = danger ? 'border-danger/30 bg-danger/10 text-danger' : 'border-line bg-surface-soft text-ink-mute';
  return (
    <div role={danger ? 'alert' : undefined} className={`rounded-lg border px-4 py-3 text-center text-xs ${tone}`}>
      {text}
    </div>
  );
}
