import { PagePlaceholder } from './PagePlaceholder';

export function BossBriefPage() {
  return <PagePlaceholder testId="native-boss-brief-page" en="Boss Brief" zh="老板简报" />;
}
