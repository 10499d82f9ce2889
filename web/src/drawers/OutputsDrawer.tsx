// The chat's outputs (else the project's): continue in the composer, save to memory, download.
import { useQuery } from '@tanstack/react-query';
import { artifactQueries, backendApi, describeError, queryRoots, type Artifact } from '../api';
import { openUrl } from '../native';
import { outputsDrawerTexts as T, toast, useAppStore, useTexts } from '../store';
import { prefillComposer } from '../shared/composePrefill';
import { NoticeBox } from '../shared/ui';
import { useWrite } from '../shared/useWrite';
import { ArtifactItemRow } from './ArtifactItemRow';
import { DrawerShell } from './DrawerShell';

export function OutputsDrawer() {
  const base = useAppStore((s) => s.backendUrl);
  const projectId = useAppStore((s) => s.currentProjectId);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const t = useTexts();

  const list = useQuery({
    ...artifactQueries.list(base, sessionId, projectId),
    enabled: Boolean(sessionId || projectId),
  });

  const save = useWrite({
    send: ({ project, artifact }: { project: string; artifact: Artifact }) =>
      backendApi.saveArtifactToMemory(base, project, artifact),
    // The button stays busy until the lists show the new item, so the same output is saved once.
    refresh: () => [queryRoots.nativeMemoryItems, artifactQueries.list(base, sessionId, projectId).queryKey],
    success: () => t(T.savedToMemory),
    failure: (failure) => t(T.saveFailed) + describeError(failure),
  });

  const onContinue = (artifact: Artifact) => {
    const more = artifact.analysisSummary || artifact.analysisPreview || '';
    prefillComposer(`${t(T.continueFrom)}${artifact.title}\n\n${more}`);
    toast.success(t(T.addedToComposer));
  };

  const onSave = (artifact: Artifact) => {
    if (projectId) void save.run({ project: projectId, artifact });
  };

  // The opener reports nothing, neither success nor a refusal.
  const onDownload = (artifact: Artifact) => {
    openUrl(artifact.downloadUrl).catch(() => undefined);
  };

  const artifacts = list.data ?? [];
  let body;
  if (list.isLoading) body = <NoticeBox text={t(T.loading)} />;
  else if (list.isError) body = <NoticeBox text={t(T.failed)} danger />;
  else if (artifacts.length === 0) body = <NoticeBox text={t(T.empty)} />;
  else
    body = (
      <ul className="space-y-2">
        {artifacts.map((artifact) => (
          <ArtifactItemRow
            key={artifact.id}
            artifact={artifact}
            saveDisabled={!projectId || save.busy}
            onContinue={onContinue}
            onSave={onSave}
            onDownload={onDownload}
          />
        ))}
      </ul>
    );

  return (
    <DrawerShell drawerKey="artifacts">
      <div data-testid="native-artifacts-drawer" className="space-y-3">
        {!sessionId && !projectId ? <NoticeBox text={t(T.openChatFirst)} /> : null}
        {body}
      </div>
    </DrawerShell>
  );
}
