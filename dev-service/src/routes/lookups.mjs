// The workspace's records by id, or the service's 404 for each kind.
import { notFound } from '../http-util.mjs';

export function mustSession(state, id) {
  const s = state.findSession(id);
  if (!s) throw notFound('SESSION_NOT_FOUND', `No session ${id}`);
  return s;
}

export function mustProject(state, id) {
  const p = state.findProject(id);
  if (!p) throw notFound('PROJECT_NOT_FOUND', `No project ${id}`);
  return p;
}

export function mustTask(state, id) {
  const t = state.findTask(id);
  if (!t) throw notFound('TASK_NOT_FOUND', `No task ${id}`);
  return t;
}
