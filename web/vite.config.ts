import { defineConfig } from 'vite';
import legacy from '@vitejs/plugin-legacy';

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
  test: {
    environment: 'jsdom',
    setupFiles: ['./vitest.setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
  },
}));
