// Bootstrap, home counters and usage.
import { clone } from '../http-util.mjs';
import { publicUser } from '../auth.mjs';
import { projectView } from './views.mjs';

export function register(router, { state }) {
  router.get('/workspace/bootstrap', ({ token }) => {
    const user = state.users.find((u) => u.id === token.userId) ?? { id: token.userId, name: 'Unknown', email: '' };
    return { user: publicUser(user), projects: state.projects.map(projectView) };
  });
  router.get('/workspace/home', () => {
    const recent = [...state.tasks]
      .sort((a, b) => String(b.updatedAt ?? b.createdAt).localeCompare(String(a.updatedAt ?? a.createdAt)))
      .slice(0, 10)
      .map(clone);
    return { recentTasks: recent, projectCount: state.projects.length, sessionCount: state.sessions.length };
  });
  router.get('/workspace/usage/summary', () => ({ monthTokens: state.usage.monthTokens ?? 0 }));
}
