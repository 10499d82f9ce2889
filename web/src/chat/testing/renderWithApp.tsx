// Moved to web/src/testing; this path keeps working for tests written against it.
export { makeQueryClient, message, renderWithApp, resetStore, session, task } from '../../testing/renderWithApp';
