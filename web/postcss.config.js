import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

// The config path is given explicitly so the build finds it from any working directory.
const here = dirname(fileURLToPath(import.meta.url));

export default {
  plugins: {
    tailwindcss: { config: join(here, 'tailwind.config.ts') },
    autoprefixer: {},
  },
};
