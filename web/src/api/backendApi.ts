// The one facade through which the client reaches the service: one module per resource under
// resources/, composed here. Each operation takes the service base URL first and passes it to the
// request core unchanged. Tests replace this module as a whole, so views import backendApi from here
// (or from the api index), never a resource module.
import { accountApi } from './resources/account';
import { agentsApi } from './resources/agents';
import { approvalsApi } from './resources/approvals';
import { artifactsApi } from './resources/artifacts';
import { connectorsApi } from './resources/connectors';
import { homeApi } from './resources/home';
import { memoryApi } from './resources/memory';
import { schedulesApi } from './resources/schedules';
import { sessionsApi } from './resources/sessions';
import { tasksApi } from './resources/tasks';
import { templatesApi } from './resources/templates';

export type { SessionMemoryChange } from './resources/sessions';

export const backendApi = {
  ...accountApi,
  ...sessionsApi,
  ...agentsApi,
  ...tasksApi,
  ...approvalsApi,
  ...memoryApi,
  ...artifactsApi,
  ...templatesApi,
  ...connectorsApi,
  ...schedulesApi,
  ...homeApi,
};

export type BackendApi = typeof backendApi;
