// The chat views' queries (keys and fetchers from the shared factories) and their timings.
import { agentQueries, sessionQueries, workspaceQueries } from '../api/queries';

export const chatPollMs = 5_000;
export const chatListPollMs = 20_000;
export const agentBoardStaleMs = 10_000;

export const workspaceHomeQuery = (base: string) => workspaceQueries.home(base);
export const sessionDetailQuery = (base: string, sessionId: string) => sessionQueries.detail(base, sessionId);
export const sessionTasksQuery = (base: string, sessionId: string) => sessionQueries.tasks(base, sessionId);
export const agentBoardQuery = (base: string, sessionId: string) => agentQueries.board(base, sessionId);
