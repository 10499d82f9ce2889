// Named variations of the default workspace for the AI team page's tests, chosen with
// POST /__dev/reset {seed: "<name>"}. Each takes fresh default fixtures and returns them changed.
import { sessionRecord } from './records.mjs';

const CATEGORIES = ['sales', 'marketing', 'support', 'finance'];

function catalogEntry(index) {
  const n = String(index + 1).padStart(2, '0');
  const category = CATEGORIES[index % CATEGORIES.length];
  return {
    id: `cat-lib-${n}`,
    agentName: `helper-${n}`,
    label: { en: `Helper ${n}`, zh: `助手 ${n}` },
    summary: { en: `Helps with ${category} work ${n}.`, zh: `协助${n}号${category}工作。` },
    suggestedTeam: { en: 'Library', zh: '资料库' },
    category,
    tags: [`tag-${n}`],
    enabled: true,
    rolloutStage: 'v1',
    recommendedSkillPackageIds: [`skill-${n}`],
    humanReviewRequired: index % 5 === 0,
  };
}

/** A large catalogue (paging), a disabled first-stage entry, AI repeated across groups and running agents. */
function teamLibrary(f) {
  const at = new Date().toISOString();
  f.catalog = [
    ...f.catalog,
    ...Array.from({ length: 30 }, (_, i) => catalogEntry(i)),
    { ...catalogEntry(99), id: 'cat-lib-off', agentName: 'switched-off', enabled: false },
  ];
  f.sessions = [
    ...f.sessions,
    sessionRecord({ id: 'ses-group-2', projectId: 'proj-ops', title: 'Pricing desk', defaultAgentId: 'sa-mira-2', at }),
  ];
  f.sessionAgents = [
    ...f.sessionAgents,
    // The planner placed a second time: a repeated placement, shown once among the existing AI.
    {
      id: 'sa-mira-2',
      sessionId: 'ses-group-2',
      baseAgentId: 'cat-planner',
      name: 'Mira',
      status: 'RUNNING',
      currentTaskTitle: 'Price the bundle',
      roleTitle: 'Launch planner',
      responsibility: 'Plans the pricing',
      skillPackageIds: [],
    },
    {
      id: 'sa-wren',
      sessionId: 'ses-group-2',
      baseAgentId: 'cat-lib-01',
      name: 'Wren',
      status: 'RUNNING',
      currentTaskTitle: 'Write the price note',
      roleTitle: 'Price writer',
      responsibility: 'Writes price notes',
      skillPackageIds: [],
    },
  ];
  return f;
}

/** No catalogue: the team page falls back to the profession teams. */
function teamEmptyCatalog(f) {
  f.catalog = [];
  return f;
}

/** A second project that holds only a direct chat. */
function teamNoGroups(f) {
  const at = new Date().toISOString();
  f.projects = [...f.projects, { id: 'proj-solo', code: 'solo', name: 'Solo desk', professionIds: [], createdAt: at }];
  f.sessions = [
    ...f.sessions,
    sessionRecord({ id: 'ses-solo-dm', projectId: 'proj-solo', title: 'DM · Otto', defaultAgentId: 'sa-solo', at }),
  ];
  f.sessionAgents = [
    ...f.sessionAgents,
    {
      id: 'sa-solo',
      sessionId: 'ses-solo-dm',
      baseAgentId: 'cat-analyst',
      name: 'Otto',
      status: 'IDLE',
      currentTaskTitle: null,
      roleTitle: 'Data analyst',
      responsibility: 'Reads the numbers',
      skillPackageIds: [],
    },
  ];
  return f;
}

export const namedSeeds = {
  'team-library': teamLibrary,
  'team-empty-catalog': teamEmptyCatalog,
  'team-no-groups': teamNoGroups,
};
