// Where the repository and the built page are.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

/** The built page: VARNU_DIST_DIR, else <repo>/build/dist. */
export function distDir() {
  return process.env.VARNU_DIST_DIR ? path.resolve(process.env.VARNU_DIST_DIR) : path.join(repoRoot, 'build', 'dist');
}
