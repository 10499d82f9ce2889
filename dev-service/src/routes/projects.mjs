// Projects: the list, and a new project with its first chat.
import { badRequest, created, nowIso, requireObject, optionalTextList } from '../http-util.mjs';
import { list, projectView, sessionView } from './views.mjs';
import { newSession } from './sessions.mjs';

const PROFESSION_NAMES = {
  'contract-review': 'Contract review team',
  'merchant-ops': 'Merchant operations',
  founder: 'Founder office',
};

export function register(router, { state }) {
  router.get('/workspace/projects', () => list(state.projects.map(projectView)));
  router.post('/workspace/projects', ({ body }) => {
    requireObject(body);
    const professionIds = optionalTextList(body, 'professionIds') ?? ['contract-review'];
    if (professionIds.length === 0)
      throw badRequest('professionIds must name at least one profession', { field: 'professionIds' });
    const code = professionIds[0];
    const project = {
      id: state.nextId('proj'),
      code,
      name: PROFESSION_NAMES[code] ?? 'Varnu Team',
      professionIds,
      createdAt: nowIso(),
    };
    state.projects.push(project);
    const session = newSession(state, { projectId: project.id, title: `${project.name} room` });
    return created({ ...projectView(project), sessions: [sessionView(session)] });
  });
}
