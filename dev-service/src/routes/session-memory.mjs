// A chat's memory document: the whole document is replaced by each PATCH.
import { badRequest, clone, isPlainObject, requireObject } from '../http-util.mjs';
import { mustSession } from './lookups.mjs';

const EMPTY_MEMORY = () => ({
  summaryText: '',
  confirmedFacts: [],
  openQuestions: [],
  preferredStyle: { agentTraining: {}, agentGrowthProfiles: {}, agentSkillContracts: {} },
});

export function register(router, { state }) {
  router.get('/workspace/sessions/:sessionId/memory', ({ params }) => {
    mustSession(state, params.sessionId);
    return clone(state.sessionMemory[params.sessionId] ?? EMPTY_MEMORY());
  });
  router.patch('/workspace/sessions/:sessionId/memory', ({ params, body }) => {
    mustSession(state, params.sessionId);
    requireObject(body);
    if (body.summaryText !== undefined && typeof body.summaryText !== 'string')
      throw badRequest('summaryText must be a text');
    for (const key of ['confirmedFacts', 'openQuestions']) {
      if (body[key] !== undefined && !Array.isArray(body[key]))
        throw badRequest(`${key} must be a list`, { field: key });
    }
    if (body.preferredStyle !== undefined && !isPlainObject(body.preferredStyle))
      throw badRequest('preferredStyle must be an object');
    state.sessionMemory[params.sessionId] = clone(body);
    return clone(body);
  });
}
