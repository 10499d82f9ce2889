// Window titles by route path; English in both locales.

const exactTitles: Record<string, string> = {
  '/chats': 'Varnu · Chats',
  '/team': 'Varnu · Team',
  '/discover': 'Varnu · Discover',
  '/discover/boss-brief': 'Varnu · Boss Brief',
  '/discover/team-growth': 'Varnu · Team Growth',
  '/me': 'Varnu · Me',
  '/approvals': 'Varnu · Approvals',
};

export function windowTitleFor(path: string): string {
  if (path.startsWith('/team/')) return 'Varnu · Member';
  if (path.startsWith('/sessions/')) return 'Varnu · Chat Info';
  return exactTitles[path] ?? 'Varnu · Workspace';
}
