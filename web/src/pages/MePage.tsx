import { PagePlaceholder } from './PagePlaceholder';

export function MePage() {
  return <PagePlaceholder testId="native-me-page" en="Me" zh="我的" />;
}
