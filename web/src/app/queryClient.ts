// The one server-state cache of the page. Its stale time is the default; a query fresh for a time of its own
// names it in its key factory (api/queries.ts), and a view that polls sets its interval where it reads.
import { QueryClient } from '@tanstack/react-query';

export const queryDefaults = {
  staleTime: 30_000,
  refetchOnWindowFocus: false,
  retry: 1,
} as const;

export function createQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { ...queryDefaults } } });
}

export const queryClient: QueryClient = createQueryClient();
