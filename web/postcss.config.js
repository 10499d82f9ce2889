import { fileURLToPath } from 'node:url';

// The config path is given explicitly so the build finds it from any working directory.
export default {
  plugins: {
    tailwindcss: { config: fileURLToPath(new URL('./tailwind.config.ts', import.meta.url)) },
    autoprefixer: {},
  },
};
