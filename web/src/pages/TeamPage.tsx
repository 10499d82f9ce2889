import { PagePlaceholder } from './PagePlaceholder';

export function TeamPage() {
  return <PagePlaceholder testId="native-team-page" en="Team" zh="小队" />;
}
