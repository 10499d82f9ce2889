import { PagePlaceholder } from './PagePlaceholder';

export function TeamGrowthPage() {
  return <PagePlaceholder testId="native-team-growth-page" en="Team Growth" zh="团队成长" />;
}
