// Shared test setup: rendered trees unmounted and a clean local storage for every test, and Testing Library's waits
// (findBy*, waitFor) given a deadline a slow machine meets: they end as soon as what they wait for is there, so the
// deadline only decides how long a failure takes. Scaled like every test deadline (VARNU_DEADLINE_SCALE, see
// vite.config.ts).
import { afterEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';

const deadlineScale = Math.max(1, Number(process.env.VARNU_DEADLINE_SCALE) || 1);
configure({ asyncUtilTimeout: 5_000 * deadlineScale });

afterEach(() => {
  if (typeof window === 'undefined') return; // a file that runs without a DOM
  cleanup();
  window.localStorage.clear();
});
