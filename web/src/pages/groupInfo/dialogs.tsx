// The group info page's dialogs: rename, and the confirmation before archiving or leaving.
import { useRef } from 'react';
import type { KeyboardEvent } from 'react';
import { isCompositionKey } from '../../keys';
import { groupInfoTexts as T, useTexts } from '../../store';
import { DecisionSheet } from '../../shared/ui';

export type Confirmation = 'archive' | 'leave';

export interface RenameDialogProps {
  value: string;
  saving: boolean;
  onChange: (value: string) => void;
  onSave: () => void;
  onCancel: () => void;
}

export function RenameDialog({ value, saving, onChange, onSave, onCancel }: RenameDialogProps) {
  const t = useTexts();
  const field = useRef<HTMLInputElement>(null);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      if (isCompositionKey(event.nativeEvent)) return;
      event.preventDefault();
      onSave();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onCancel();
    }
  };
  return (
    <DecisionSheet
      headingId="group-info-rename-heading"
      heading={t(T.rename)}
      note={t(T.renameNote)}
      initialFocus={field}
      cancel={{ label: t(T.cancel), testId: 'group-info-rename-cancel', onClick: onCancel }}
      confirm={{
        label: t(saving ? T.saving : T.save),
        testId: 'group-info-rename-confirm',
        disabled: saving,
        onClick: onSave,
      }}
    >
      <input
        ref={field}
        data-testid="group-info-rename-input"
        aria-labelledby="group-info-rename-heading"
        className="mt-4 w-full rounded-lg border border-line bg-surface-soft px-3 py-2 text-sm text-ink outline-none focus:border-brand"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
    </DecisionSheet>
  );
}

export interface ConfirmDialogProps {
  kind: Confirmation;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({ kind, onConfirm, onCancel }: ConfirmDialogProps) {
  const t = useTexts();
  const archive = kind === 'archive';
  return (
    <DecisionSheet
      headingId="group-info-action-heading"
      heading={t(archive ? T.archiveQuestion : T.leaveQuestion)}
      note={t(archive ? T.archiveNote : T.leaveNote)}
      cancel={{ label: t(T.cancel), testId: 'group-info-action-cancel', onClick: onCancel }}
      confirm={{
        label: t(archive ? T.archiveConfirm : T.leaveConfirm),
        testId: 'group-info-action-confirm',
        tone: 'danger',
        onClick: onConfirm,
      }}
    />
  );
}
