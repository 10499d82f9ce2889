// The root: web-mode redirect, or the query cache, the sign-in gate and the router. Every change of
// the sign-in state clears the cache and remounts the routed tree; the router and its address stay.
import { useCallback, useEffect, useState } from 'react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { RouterProvider } from 'react-router-dom';
import { authChangedEvent } from '../api/constants';
import { hasAuthToken } from '../api/core';
import { installTypedAhead } from '../store/typedAhead';
import { appRouter } from './appRouter';
import { LoginGate } from './LoginGate';
import { queryClient } from './queryClient';
import { resolveClientMode } from './mode';
import { WebModeRedirect } from './WebModeRedirect';

type AppRouter = Parameters<typeof RouterProvider>[0]['router'];

export interface AppRootProps {
  /** The page uses its one router and cache; tests hand in their own. */
  router?: AppRouter;
  client?: QueryClient;
}

export function AppRoot({ router = appRouter, client = queryClient }: AppRootProps) {
  const [remount, setRemount] = useState(0);

  const reset = useCallback(() => {
    client.clear();
    setRemount((n) => n + 1);
  }, [client]);

  // Keys typed before the composer is there (the sign-in, a remount) are kept for it.
  useEffect(() => installTypedAhead(), []);

  useEffect(() => {
    window.addEventListener(authChangedEvent, reset);
    return () => window.removeEventListener(authChangedEvent, reset);
  }, [reset]);

  if (resolveClientMode() === 'web') return <WebModeRedirect />;

  return (
    <QueryClientProvider client={client}>
      <LoginGate authenticated={hasAuthToken()} onAuthenticated={reset}>
        <RouterProvider key={remount} router={router} future={{ v7_startTransition: true }} />
      </LoginGate>
    </QueryClientProvider>
  );
}
