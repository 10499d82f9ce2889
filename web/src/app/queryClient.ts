// The one server-state cache of the page; pages override freshness and polling per query.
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
