import { PagePlaceholder } from './PagePlaceholder';

export function MemberProfilePage() {
  return <PagePlaceholder testId="native-member-profile-page" en="Member" zh="成员" />;
}
