import { PagePlaceholder } from './PagePlaceholder';

export function ApprovalsPage() {
  return <PagePlaceholder testId="native-approvals-page" en="Approvals" zh="审批" />;
}
