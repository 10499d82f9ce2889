// The page's one router, created when the entry module is evaluated; it reads the hash at creation.
import { createAppRouter } from './routes';

export const appRouter = createAppRouter();
