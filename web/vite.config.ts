import { availableParallelism } from 'node:os';
import { defineConfig } from 'vite';
import legacy from '@vitejs/plugin-legacy';

// Test deadlines, scaled like every wait of the tests (VARNU_DEADLINE_SCALE, set by scripts/test-all; see
// tests/desktop/lib/deadline.mjs): a wait ends when its condition holds, so a longer deadline costs a passing run
// nothing. vitest.setup.ts scales Testing Library's waits by the same factor.
const deadlineScale = Math.max(1, Number(process.env.VARNU_DEADLINE_SCALE) || 1);

// The output goes to the build tree (VARNU_DIST_DIR), never into the source tree.
export default defineConfig(({ mode }) => ({
  base: './',
  plugins: [legacy({ targets: ['defaults', 'not IE 11'] })],
  build: {
    outDir: process.env.VARNU_DIST_DIR ?? 'dist',
    emptyOutDir: true,
    sourcemap: false,
    minify: mode !== 'development',
    rollupOptions: {
      onwarn(warning, warn) {
        // TanStack Query marks its modules "use client"; that directive means nothing in this app.
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE') return;
        warn(warning);
      },
    },
  },
  // Every test file runs in a fresh worker with its own module graph, so none sees another's leftovers. What a file
  // costs before its first test is mostly jsdom's start (well over a second a file on a busy machine): a file whose
  // tests need no DOM says `// @vitest-environment node` and skips it. Worker threads start faster than processes,
  // and every processor runs one (vitest's default leaves one idle, which on 2 cores halves the speed).
  test: {
    environment: 'jsdom',
    pool: 'threads',
    maxWorkers: availableParallelism(),
    setupFiles: ['./vitest.setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
    testTimeout: 15_000 * deadlineScale,
    hookTimeout: 15_000 * deadlineScale,
  },
}));
