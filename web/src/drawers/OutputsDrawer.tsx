// The chat's outputs (else the project's): continue in the composer, save to memory, download.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { artifactQueries, backendApi, describeError, invalidateRoots, queryRoots, type Artifact } from '../api';
import { openUrl } from '../native';
import { outputsDrawerTexts as T, toast, useAppStore, useTexts } from '../store';
import { prefillComposer } from '../shared/composePrefill';
import { NoticeBox } from '../shared/ui';
import { ArtifactItemRow } from './ArtifactItemRow';
import { DrawerShell } from './DrawerShell';

export function OutputsDrawer() {
  const base = useAppStore((s) => s.backendUrl);
  const projectId = useAppStore((s) => s.currentProjectId);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const t = useTexts();
  const queryClient = useQueryClient();

  const list = useQuery({
    ...artifactQueries.list(base, sessionId, projectId),
    enabled: Boolean(sessionId || projectId),
  });

  const save = useMutation({
    mutationFn: ({ project, artifact }: { project: string; artifact: Artifact }) =>
      backendApi.saveArtifactToMemory(base, project, artifact),
    // Awaited, so the button stays busy until the lists show the new item and a second click
    // cannot save the same output twice.
    onSuccess: async () => {
      await invalidateRoots(
        queryClient,
        queryRoots.nativeMemoryItems,
        artifactQueries.list(base, sessionId, projectId).queryKey,
      );
      toast.success(t(T.savedToMemory));
    },
    onError: (failure) => toast.error(t(T.saveFailed) + describeError(failure)),
  });

  const onContinue = (artifact: Artifact) => {
    const more = artifact.analysisSummary || artifact.analysisPreview || '';
    prefillComposer(`${t(T.continueFrom)}${artifact.title}\n\n${more}`);
    toast.success(t(T.addedToComposer));
  };

  const onSave = (artifact: Artifact) => {
    if (projectId) save.mutate({ project: projectId, artifact });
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
            saveDisabled={!projectId || save.isPending}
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
