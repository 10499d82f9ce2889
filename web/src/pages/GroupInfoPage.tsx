import { PagePlaceholder } from './PagePlaceholder';

export function GroupInfoPage() {
  return <PagePlaceholder testId="native-group-info-page" en="Chat Info" zh="群聊信息" />;
}
