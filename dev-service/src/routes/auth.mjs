// Sign-in, identity and the health probe.
import { publicUser } from '../auth.mjs';
import { notFound } from '../http-util.mjs';

export function register(router, { state, auth }) {
  router.get('/health', () => ({ status: 'ok' }), { auth: false });
  router.post('/auth/login', ({ body }) => auth.login(state, body), { auth: false, csrf: false });
  router.get('/auth/me', ({ token }) => {
    const user = state.users.find((u) => u.id === token.userId);
    if (!user) throw notFound('USER_NOT_FOUND', 'The signed-in user no longer exists');
    return { user: publicUser(user) };
  });
}
