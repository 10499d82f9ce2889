export { TeamPage } from './TeamPage';
export { MemberProfilePage } from './MemberProfilePage';
export { DiscoverPage } from './DiscoverPage';
export { BossBriefPage } from './BossBriefPage';
export { TeamGrowthPage } from './TeamGrowthPage';
export { MePage } from './MePage';
export { ApprovalsPage } from './ApprovalsPage';
export { GroupInfoPage } from './GroupInfoPage';
