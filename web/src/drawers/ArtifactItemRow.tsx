// One output of the outputs drawer: type tile, title, details line, summary and its actions.
import type { Artifact } from '../api';
import { outputsDrawerTexts as T, useTexts } from '../store';
import { dotted, localDate } from './format';

export interface ArtifactItemRowProps {
  artifact: Artifact;
  saveDisabled: boolean;
  onContinue: (artifact: Artifact) => void;
  onSave: (artifact: Artifact) => void;
  onDownload: (artifact: Artifact) => void;
}

const buttonClass =
  'rounded-md border border-line px-2 py-1 text-xs font-medium text-ink hover:bg-surface-soft disabled:cursor-default disabled:opacity-50';

export function ArtifactItemRow({ artifact, saveDisabled, onContinue, onSave, onDownload }: ArtifactItemRowProps) {
  const t = useTexts();
  const inMemory = Boolean(artifact.memoryItemId);
  const details = dotted(
    artifact.contentKind || artifact.type,
    artifact.analysisStatus,
    artifact.parserName,
    localDate(artifact.createdAt),
  );
  const summary = artifact.analysisSummary || artifact.analysisPreview;
  return (
    <li data-testid="native-artifact-item" className="flex gap-3 rounded-lg border border-line bg-surface p-3">
      <div
        aria-hidden="true"
        className="flex h-9 w-9 shrink-0 items-center justify-center rounded-md bg-brand-tint text-[11px] font-bold text-brand-dark dark:text-brand"
      >
        {artifact.type.slice(0, 2).toUpperCase()}
      </div>
      <div className="min-w-0 flex-1">
        <div className="line-clamp-2 break-words text-sm font-semibold">{artifact.title}</div>
        <div className="mt-0.5 break-words text-[11px] text-ink-mute">{details}</div>
        {summary ? <div className="mt-1 line-clamp-3 break-words text-xs text-ink-soft">{summary}</div> : null}
        <div className="mt-2 flex flex-wrap gap-1.5">
          <button
            type="button"
            data-testid="native-artifact-continue"
            className={buttonClass}
            onClick={() => onContinue(artifact)}
          >
            {t(T.continue)}
          </button>
          <button
            type="button"
            data-testid="native-artifact-save-memory"
            className={buttonClass}
            disabled={saveDisabled || inMemory}
            onClick={() => onSave(artifact)}
          >
            {inMemory ? t(T.inMemory) : t(T.saveMemory)}
          </button>
          <button
            type="button"
            data-testid="native-artifact-download"
            className={buttonClass}
            onClick={() => onDownload(artifact)}
          >
            {t(T.download)}
          </button>
        </div>
      </div>
    </li>
  );
}
