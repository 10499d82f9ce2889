// One AI teammate: who it is, what it learned, its growth dossier, growth profile and skill packages. The
// data (useMemberProfileData), the changes (useMemberProfileActions) and the sections live in ./member.
import { useMemo } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import { splitBilingualLabel, useLocale, useTexts } from '../store';
import { memberTexts as T } from '../store/texts/member';
import { GrowthDossier } from './member/GrowthDossier';
import { GrowthProfileSection, SkillPackagesSection } from './member/GrowthSections';
import { formatLocalDate, pickPriorityMemories } from './member/profile';
import { ProfileActions, ProfileHeader, ProfileHero } from './member/ProfileSections';
import { useMemberProfileActions } from './member/useMemberProfileActions';
import { useMemberProfileData } from './member/useMemberProfileData';

export function MemberProfilePage() {
  const t = useTexts();
  const locale = useLocale();
  const navigate = useNavigate();
  const { memberId = '' } = useParams();
  const data = useMemberProfileData(memberId);
  const actions = useMemberProfileActions(data);
  const { resolved, profile, memory, training, contractEntry, items, shownTasks, shownOutputs, packages } = data;
  const { draft } = actions;

  // The "Pinned" toggle of the growth profile narrows these at once, before anything is saved.
  const priority = useMemo(
    () => (profile ? pickPriorityMemories(items, profile, draft.pinnedOnly) : []),
    [items, profile, draft.pinnedOnly],
  );

  if (!resolved || !profile) {
    return (
      <div
        data-testid="native-member-profile-page"
        className="px-4 py-16 text-center text-sm text-ink-mute md:pl-[68px]"
      >
        {t(T.notFound)}
      </div>
    );
  }

  const agent = resolved.boardAgent;
  const helps = shownTasks.filter((task) => task.status === 'SUCCESS').length;
  const sectionText =
    splitBilingualLabel(training?.summaryText, locale) ||
    splitBilingualLabel(typeof memory?.summaryText === 'string' ? memory.summaryText : '', locale) ||
    t(T.noTrainingNote);
  const lastSync = formatLocalDate(contractEntry?.updatedAt, undefined, true);

  return (
    <div data-testid="native-member-profile-page" className="pb-16 md:pb-4 md:pl-[68px]">
      <div className="mx-auto w-full max-w-[42rem] px-4">
        <ProfileHeader onBack={() => navigate(-1)} />
        <div className="space-y-4 py-4">
          <ProfileHero
            profile={profile}
            agent={agent}
            sectionText={sectionText}
            priorityCount={priority.length}
            taskCount={shownTasks.length}
            onTrain={actions.train}
          />
          <GrowthDossier
            training={training}
            priority={priority}
            shownTasks={shownTasks}
            shownOutputs={shownOutputs}
            skillCount={packages.length}
            onTrain={actions.train}
          />
          <GrowthProfileSection
            name={profile.name}
            draft={draft}
            saving={actions.growthSaving}
            onChange={actions.changeDraft}
            onSave={actions.saveGrowth}
          />
          <SkillPackagesSection
            packages={packages}
            contractFound={contractEntry !== undefined}
            lastSync={lastSync}
            helps={helps}
            note={actions.note}
            saving={actions.contractSaving}
            onNote={actions.setNote}
            onSave={actions.saveContract}
          />
          <ProfileActions
            profile={profile}
            agent={agent}
            action={actions.action}
            onDirect={actions.openDirect}
            onAddToGroup={actions.addToGroup}
          />
        </div>
      </div>
    </div>
  );
}
