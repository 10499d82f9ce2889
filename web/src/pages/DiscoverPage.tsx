import { PagePlaceholder } from './PagePlaceholder';

export function DiscoverPage() {
  return <PagePlaceholder testId="native-discover-page" en="Discover" zh="发现" />;
}
