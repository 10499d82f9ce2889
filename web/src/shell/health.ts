// The backend health loop: one probe at once, then every 15 s, for the current service base.
import { useEffect } from 'react';
import { pingBackend } from '../native/nativeBridge';
import { useAppStore } from '../store/appStore';

export const healthIntervalMs = 15_000;

/**
 * Answers are stored only while their loop runs and only when newer than the last stored one, so
 * a slow probe that returns after a faster later probe, or after the base changed, never
 * overwrites fresher health.
 */
export function useBackendHealth(): void {
  const backendUrl = useAppStore((s) => s.backendUrl);
  const setBackend = useAppStore((s) => s.setBackend);

  useEffect(() => {
    let stopped = false;
    let sent = 0;
    let stored = 0;
    const check = () => {
      const seq = ++sent;
      pingBackend(backendUrl)
        .catch(() => ({ ok: false, latency_ms: 0, status: 0 }))
        .then((result) => {
          if (stopped || seq < stored) return;
          stored = seq;
          // A probe that finds what the last one found writes nothing, so nothing renders again.
          const { backend } = useAppStore.getState();
          if (backend.online === result.ok && backend.latencyMs === result.latency_ms && backend.url === backendUrl)
            return;
          setBackend({ online: result.ok, latencyMs: result.latency_ms, url: backendUrl });
        });
    };
    check();
    const timer = window.setInterval(check, healthIntervalMs);
    return () => {
      stopped = true;
      window.clearInterval(timer);
    };
  }, [backendUrl, setBackend]);
}
